// The window's key bindings at a glance.
import { t, useLang, type TKey } from "../../../i18n";
import { Shortcut } from "../../common/shortcut";

const SHORTCUTS: readonly { name: TKey; keys: readonly string[] }[] = [
  { name: "settings.shortcutNewChat", keys: ["mod", "N"] },
  { name: "settings.shortcutNewTab", keys: ["mod", "T"] },
  { name: "settings.shortcutCloseTab", keys: ["mod", "W"] },
  { name: "settings.shortcutCommandPalette", keys: ["mod", "K"] },
  { name: "settings.shortcutFocusComposer", keys: ["mod", "L"] },
  { name: "settings.shortcutFind", keys: ["mod", "F"] },
  { name: "settings.shortcutSwitchTab", keys: ["mod", "tab"] },
  { name: "settings.shortcutAbort", keys: ["esc"] },
  { name: "settings.shortcutSettings", keys: ["mod", ","] },
];

export function ShortcutsPage() {
  useLang();
  return (
    <div className="settings-shortcuts" data-testid="settings-shortcuts">
      {SHORTCUTS.map(({ name, keys }) => (
        <div key={name} className="settings-shortcut-row">
          <span>{t(name)}</span>
          <Shortcut keys={keys} />
        </div>
      ))}
    </div>
  );
}

// The status bar's style menu: one item per style with its swatches, the
// current one checked. A press anywhere outside the menu and its segment
// closes it; the segment's own click toggles it.
import { useEffect, useRef, type RefObject } from "react";
import { Check } from "lucide-react";
import { t, useLang, type TKey } from "../../i18n";
import {
  setThemeStyle,
  THEME_STYLE_SWATCHES,
  THEME_STYLE_THEME,
  THEME_STYLES,
  type ThemeStyle,
} from "../../appearance/theme";

const STYLE_NAME_KEY: Readonly<Record<ThemeStyle, TKey>> = {
  graphite: "statusbar.themeStyleGraphite",
  sandstone: "statusbar.themeStyleSandstone",
  porcelain: "statusbar.themeStylePorcelain",
  midnight: "statusbar.themeStyleMidnight",
};

export function styleName(style: ThemeStyle): string {
  return t(STYLE_NAME_KEY[style]);
}

export interface StylePickerProps {
  current: ThemeStyle;
  /** The segment that toggles the menu; presses on it are its own. */
  anchor: RefObject<HTMLElement | null>;
  onClose: () => void;
}

export function StylePicker({ current, anchor, onClose }: StylePickerProps) {
  useLang();
  const menu = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const onPress = (e: PointerEvent) => {
      const target = e.target as Node | null;
      if (menu.current?.contains(target) || anchor.current?.contains(target)) return;
      close.current();
    };
    document.addEventListener("pointerdown", onPress, true);
    return () => document.removeEventListener("pointerdown", onPress, true);
  }, [anchor]);

  return (
    <div ref={menu} className="style-picker" role="menu" data-testid="style-picker">
      <div className="style-picker-head">
        <span className="style-picker-title">{t("settings.themeStyle")}</span>
        <span className="style-picker-hint">{t("statusbar.switchTheme")}</span>
      </div>
      {THEME_STYLES.map((style) => (
        <button
          key={style}
          type="button"
          role="menuitemradio"
          aria-checked={style === current}
          className="style-picker-item"
          data-style={style}
          onClick={() => {
            setThemeStyle(style);
            onClose();
          }}
        >
          <span className="style-picker-swatches" aria-hidden>
            {THEME_STYLE_SWATCHES[style].map((color, i) => (
              <span key={i} className="style-picker-swatch" style={{ background: color }} />
            ))}
          </span>
          <span className="style-picker-name">{styleName(style)}</span>
          <span className="style-picker-mode">
            {THEME_STYLE_THEME[style] === "dark" ? t("statusbar.themeDark") : t("statusbar.themeLight")}
          </span>
          <span className="style-picker-check">{style === current && <Check size={13} aria-hidden />}</span>
        </button>
      ))}
    </div>
  );
}

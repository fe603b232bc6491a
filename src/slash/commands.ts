// The composer's slash popup: every command it offers, in the order it shows
// them, each bound to the tab's operations. Rebuilt whenever the tab is drawn,
// so skills and translated descriptions follow the current state.

import * as opener from "../host/opener";
import { LANG_LABELS, SUPPORTED_LANGS, getLang, setLang, t, type Lang } from "../i18n";
import type { SkillInfo } from "../protocol";
import type { TabOperations } from "../runtime";
import { buildSlashSettingsDescriptors } from "./settings";
import { fallbackSkillDesc } from "../state/fallback-skill-desc";
import { toggleTheme } from "../appearance/theme";
import type { SlashCmd } from "../ui/composer/types";
import { REPOSITORY_URL } from "../ui/frame/project-links";
import { shortcutText } from "../ui/common/shortcut";

export type { SlashCmd } from "../ui/composer/types";

/** Where "/feedback" sends the user: the project's new-issue chooser. */
export const FEEDBACK_URL = `${REPOSITORY_URL}/issues/new/choose`;

export type SlashCommandOperations = Pick<
  TabOperations,
  | "setDraft"
  | "focusComposer"
  | "newChat"
  | "clearConversation"
  | "abort"
  | "copyLastReply"
  | "openSettings"
  | "applySlashSettings"
  | "exportConversation"
  | "compact"
  | "retry"
  | "flashToast"
>;

export interface SlashCommandInput {
  /** The skills the agent reported, in its order. */
  skills: readonly SkillInfo[];
  ops: SlashCommandOperations;
  /** Flips the window's display currency between CNY and USD. */
  toggleCurrency: () => void;
  /** Flips dark and light, each with its default style. */
  toggleTheme?: () => void;
  /** Opens an address in the default browser. */
  openUrl?: (url: string) => Promise<unknown>;
}

/** The language after `lang` in the order the "/lang" command walks: en, zh-CN, de, en… */
export function nextLang(lang: Lang): Lang {
  const i = SUPPORTED_LANGS.indexOf(lang);
  return SUPPORTED_LANGS[(i + 1) % SUPPORTED_LANGS.length];
}

export function buildSlashCommands({
  skills,
  ops,
  toggleCurrency,
  toggleTheme: flipTheme = toggleTheme,
  openUrl = opener.openUrl,
}: SlashCommandInput): SlashCmd[] {
  const putInDraft = (text: string) => () => {
    ops.setDraft(text);
    ops.focusComposer();
  };
  const settings: SlashCmd[] = buildSlashSettingsDescriptors().map(({ cmd, action }) => ({
    cmd,
    desc:
      action.type === "editMode"
        ? t("app.cmd.setMode", { mode: action.editMode })
        : t("app.cmd.setEffort", { effort: action.reasoningEffort }),
    run: () => ops.applySlashSettings(action),
  }));
  const openSkills = () => ops.openSettings("skills");

  return [
    // "/" alone makes the composer reopen the list with every command.
    { cmd: "/help", desc: t("app.cmd.help"), run: putInDraft("/") },
    { cmd: "/new", desc: t("app.cmd.newSession"), kb: shortcutText(["mod", "N"]), run: () => ops.newChat() },
    { cmd: "/clear", desc: t("app.cmd.clearChat"), run: () => ops.clearConversation() },
    { cmd: "/abort", desc: t("app.cmd.abort"), kb: "esc", run: () => ops.abort() },
    { cmd: "/copy", desc: t("app.cmd.copyLast"), run: () => void ops.copyLastReply() },
    { cmd: "/model", desc: t("app.cmd.switchModel"), run: () => ops.openSettings("models") },
    { cmd: "/search-engine", desc: t("app.cmd.searchEngine"), run: () => ops.openSettings("general") },
    { cmd: "/skill", desc: t("app.cmd.skill"), run: openSkills },
    { cmd: "/skills", desc: t("app.cmd.skill"), run: openSkills },
    ...settings,
    { cmd: "/theme", desc: t("app.cmd.toggleTheme"), run: flipTheme },
    { cmd: "/currency", desc: t("app.cmd.toggleCurrency"), run: toggleCurrency },
    {
      cmd: "/lang",
      desc: t("app.cmd.toggleLang"),
      run: () => {
        const lang = nextLang(getLang());
        setLang(lang);
        // Looked up after the switch, so the toast speaks the new language.
        ops.flashToast(t("app.toast.langSwitched", { lang: LANG_LABELS[lang] }));
      },
    },
    { cmd: "/export", desc: t("app.cmd.exportMd"), run: () => void ops.exportConversation() },
    {
      cmd: "/feedback",
      desc: t("app.cmd.feedback"),
      run: () => {
        // No browser is not worth an error: the user can find the page.
        Promise.resolve()
          .then(() => openUrl(FEEDBACK_URL))
          .catch(() => {});
      },
    },
    { cmd: "/compact", desc: t("app.cmd.compact"), run: () => ops.compact() },
    { cmd: "/retry", desc: t("app.cmd.retry"), run: () => ops.retry() },
    { cmd: "/btw", desc: t("app.cmd.btw"), run: putInDraft("/btw ") },
    ...skills.map(
      (skill): SlashCmd => ({
        cmd: `/${skill.name}`,
        desc: skill.description.trim() || fallbackSkillDesc(skill),
        insertOnly: true,
        // Inserted into the draft by the composer; the skill runs when that is sent.
        run: () => {},
      }),
    ),
  ];
}

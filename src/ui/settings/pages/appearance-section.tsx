// Theme, style, font scale, body font and language: local to this device and
// applied to the whole window at once.
import {
  FONT_FAMILIES,
  FONT_SCALES,
  THEME_STYLE_SWATCHES,
  THEME_STYLE_THEME,
  THEME_STYLES,
  THEMES,
  setCustomFontFamily,
  setFontFamily,
  setFontScale,
  setTheme,
  setThemeStyle,
  useAppearance,
  type FontFamily,
  type FontScale,
  type Theme,
  type ThemeStyle,
} from "../../../appearance/theme";
import { LANG_LABELS, SUPPORTED_LANGS, setLang, t, useLang, type Lang, type TKey } from "../../../i18n";
import { Choice, Section, SettingRow } from "../controls";

const THEME_LABEL: Record<Theme, TKey> = { dark: "settings.themeDark", light: "settings.themeLight" };
const SCALE_LABEL: Record<FontScale, TKey> = {
  small: "settings.fontScaleSmall",
  medium: "settings.fontScaleMedium",
  large: "settings.fontScaleLarge",
};
const FAMILY_LABEL: Record<FontFamily, TKey> = {
  sans: "settings.fontFamilySans",
  system: "settings.fontFamilySystem",
  serif: "settings.fontFamilySerif",
  custom: "settings.fontFamilyCustom",
};
const STYLE_TEXT: Record<ThemeStyle, { name: TKey; desc: TKey }> = {
  graphite: { name: "settings.themeStyleGraphite", desc: "settings.themeStyleGraphiteDesc" },
  sandstone: { name: "settings.themeStyleSandstone", desc: "settings.themeStyleSandstoneDesc" },
  porcelain: { name: "settings.themeStylePorcelain", desc: "settings.themeStylePorcelainDesc" },
  midnight: { name: "settings.themeStyleMidnight", desc: "settings.themeStyleMidnightDesc" },
};
const CUSTOM_STACK_PLACEHOLDER = '"Microsoft YaHei", "PingFang SC", sans-serif';

function StyleCard({ style, selected }: { style: ThemeStyle; selected: boolean }) {
  return (
    <button
      type="button"
      className="settings-style-card"
      aria-pressed={selected}
      data-style={style}
      onClick={() => setThemeStyle(style)}
    >
      <span className="settings-style-head">
        <span className="settings-style-name">{t(STYLE_TEXT[style].name)}</span>
        <span className="settings-style-mode">{t(THEME_LABEL[THEME_STYLE_THEME[style]])}</span>
      </span>
      <span className="settings-swatches" aria-hidden>
        {THEME_STYLE_SWATCHES[style].map((colour, i) => (
          <span key={i} className="settings-swatch" style={{ background: colour }} />
        ))}
      </span>
      <span className="settings-style-desc">{t(STYLE_TEXT[style].desc)}</span>
    </button>
  );
}

export function AppearanceSection() {
  const lang = useLang();
  const a = useAppearance();
  return (
    <Section title={t("settings.appearanceSection")}>
      <SettingRow label={t("settings.theme")} hint={t("settings.themeHint")}>
        <Choice
          label={t("settings.theme")}
          value={a.theme}
          options={THEMES.map((value) => ({ value, label: t(THEME_LABEL[value]) }))}
          onPick={setTheme}
          testId="settings-theme"
        />
      </SettingRow>
      <SettingRow label={t("settings.themeStyle")} hint={t("settings.themeStyleHint")}>
        <div className="settings-style-grid" role="group" aria-label={t("settings.themeStyle")}>
          {THEME_STYLES.map((style) => (
            <StyleCard key={style} style={style} selected={style === a.style} />
          ))}
        </div>
      </SettingRow>
      <SettingRow label={t("settings.fontScale")} hint={t("settings.fontScaleHint")}>
        <Choice
          label={t("settings.fontScale")}
          value={a.fontScale}
          options={FONT_SCALES.map((value) => ({ value, label: t(SCALE_LABEL[value]) }))}
          onPick={setFontScale}
        />
      </SettingRow>
      <SettingRow label={t("settings.fontFamily")} hint={t("settings.fontFamilyHint")}>
        <Choice
          label={t("settings.fontFamily")}
          value={a.fontFamily}
          options={FONT_FAMILIES.map((value) => ({ value, label: t(FAMILY_LABEL[value]) }))}
          onPick={setFontFamily}
        />
      </SettingRow>
      {a.fontFamily === "custom" && (
        <SettingRow label={t("settings.customFontFamily")} hint={t("settings.customFontFamilyHint")}>
          {/* Every keystroke applies at once; leaving stores the trimmed stack. */}
          <input
            type="text"
            className="settings-input"
            aria-label={t("settings.customFontFamily")}
            spellCheck={false}
            placeholder={CUSTOM_STACK_PLACEHOLDER}
            value={a.customFontFamily}
            onChange={(e) => setCustomFontFamily(e.target.value)}
            onBlur={(e) => setCustomFontFamily(e.target.value.trim())}
            onKeyDown={(e) => {
              if (e.key === "Enter" && !e.nativeEvent.isComposing) e.currentTarget.blur();
            }}
          />
        </SettingRow>
      )}
      <SettingRow label={t("settings.language")} hint={t("settings.languageHint")}>
        <Choice<Lang>
          label={t("settings.language")}
          value={lang}
          options={SUPPORTED_LANGS.map((value) => ({ value, label: LANG_LABELS[value] }))}
          onPick={setLang}
          testId="settings-language"
        />
      </SettingRow>
    </Section>
  );
}

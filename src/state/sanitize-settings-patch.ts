import { SEARCH_API_KEY_FIELDS, type SettingsPatch } from "../protocol";
import type { Settings } from "./types";

/**
 * The part of a patch that may be shown at once, before the agent answers.
 * Search keys are dropped because the displayed settings only ever hold their
 * prefixes; a cleared endpoint becomes an explicit undefined so the merge
 * removes it.
 */
export function sanitizeSettingsPatch(patch: SettingsPatch): Partial<Settings> {
  const out: Record<string, unknown> = { ...patch };
  for (const key of SEARCH_API_KEY_FIELDS) delete out[key];
  if ("webSearchEndpoint" in out && out.webSearchEndpoint === null) out.webSearchEndpoint = undefined;
  return out as Partial<Settings>;
}

/** Merges a sanitized patch over settings; a field patched to undefined is removed. */
export function mergeSettings(settings: Settings, patch: Partial<Settings>): Settings {
  const next: Record<string, unknown> = { ...settings, ...patch };
  for (const [key, value] of Object.entries(patch)) {
    if (value === undefined) delete next[key];
  }
  return next as unknown as Settings;
}

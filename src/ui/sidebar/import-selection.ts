// Which apps the import popover's Detected mode has selected.
import type { ExternalSessionApp, ExternalSessionSource } from "../../protocol";

/**
 * The selection after a new list of apps arrives: the apps still selected and
 * still available; when none is left, every available app (so a first scan
 * selects them all).
 */
export function nextImportSelection(
  selected: readonly ExternalSessionSource[],
  apps: readonly ExternalSessionApp[],
): ExternalSessionSource[] {
  const available = apps.filter((app) => app.available).map((app) => app.source);
  const kept = selected.filter((source) => available.includes(source));
  return kept.length > 0 ? kept : available;
}

/** Toggles one available source; unavailable ones cannot be chosen. */
export function toggleImportSource(
  selected: readonly ExternalSessionSource[],
  app: ExternalSessionApp,
): readonly ExternalSessionSource[] {
  if (!app.available) return selected;
  return selected.includes(app.source) ? selected.filter((s) => s !== app.source) : [...selected, app.source];
}

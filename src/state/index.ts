// The per-tab conversation model: its record, the two functions that change
// it, and the helpers views share with them.
export type * from "./types";
export { createInitialState } from "./initial-state";
export { reduce } from "./reduce";
export { applyIncoming } from "./apply-incoming";
export { applyDeltaBatch, collapseDeltas } from "./apply-delta-batch";
export { nextMessageTurn } from "./next-message-turn";
export { nextErrorId } from "./next-error-id";
export { appendTextSegment } from "./append-text-segment";
export { zeroUsage } from "./zero-usage";
export { sanitizeSettingsPatch } from "./sanitize-settings-patch";
export { fallbackSkillDesc } from "./fallback-skill-desc";
export { extractToolFiles, READING_TOOLS, MODIFYING_TOOLS } from "./extract-tool-files";
export { mergeSessionFiles } from "./merge-session-files";
export { countFileStats, type FileStats, type FileStatEntry } from "./count-file-stats";

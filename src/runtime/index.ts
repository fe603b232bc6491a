// The tab runtime: one controller per tab, its operations and what views receive.
export { useTabRuntime, DEFAULT_EDIT_MODE, DEFAULT_EFFORT, DEFAULT_MODEL_LABEL } from "./use-tab-runtime";
export type { TabRuntime, TabRuntimeInputs } from "./use-tab-runtime";
export type { TabOperations, ComposerHandle } from "./tab-operations";
export type { TabUiState, SettingsPage, PopoverAnchor } from "./tab-ui-state";
export type { TabLayout } from "./tab-layout";
export { TabController, QQ_BOT_PLATFORM_URL } from "./tab-controller";
export { interpretSend, type SendIntent } from "./send-intent";

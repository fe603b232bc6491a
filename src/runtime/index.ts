// The tab runtime: one controller per tab, its operations and what views receive.
export { useTabRuntime, DEFAULT_EDIT_MODE, DEFAULT_EFFORT, DEFAULT_MODEL_LABEL } from "./use-tab-runtime";
export type { TabRuntime, TabRuntimeInputs } from "./use-tab-runtime";
export type { TabOperations, ComposerHandle } from "./operations";
export type { TabUiState, SettingsPage, PopoverAnchor } from "./ui-state";
export type { TabLayout } from "./layout";
export { TabController, QQ_BOT_PLATFORM_URL } from "./controller";
export { interpretSend, type SendIntent } from "./send-intent";

// A minimal tab runtime: owns the tab's store, registers it with the root and
// draws the tab bar, the conversation and a message box. The full tab
// runtime takes its place and keeps the same props.
import { useCallback } from "react";
import { TabBar } from "../ui/tabbar";
import { PlaceholderComposer, PlaceholderSetup } from "./PlaceholderComposer";
import { PlaceholderThread } from "./PlaceholderThread";
import { sendTabCommand } from "./send-command";
import type { TabRuntimeProps } from "./tab-runtime-props";
import { useTabStore } from "./use-tab-store";
import "./placeholder.css";

export function PlaceholderTabRuntime(props: TabRuntimeProps) {
  const { tabId } = props;
  const [state, store] = useTabStore(tabId, props.registerDispatch);

  const send = useCallback(
    (text: string) => {
      store.dispatch({ t: "send_user", text, clientId: `c-${Date.now()}` });
      sendTabCommand(tabId, { cmd: "user_input", text });
    },
    [store, tabId],
  );
  const dismissError = useCallback((id: string) => store.dispatch({ t: "dismiss_error", id }), [store]);
  const saveKey = useCallback((key: string) => sendTabCommand(tabId, { cmd: "setup_save_key", key }), [tabId]);

  return (
    <div className="ph-tab" data-testid="tab-runtime" data-tab-id={tabId} hidden={!props.focused}>
      <TabBar
        tabs={props.tabs}
        focusedId={props.focusedTabId}
        onFocusTab={props.setFocusedTabId}
        onCloseTab={props.closeTab}
        onNewTab={props.onNewTab}
        canCloseTab={props.canCloseTab}
      />
      {state.needsSetup ? (
        <PlaceholderSetup onSave={saveKey} />
      ) : (
        <>
          <PlaceholderThread messages={state.messages} onDismissError={dismissError} />
          <PlaceholderComposer ready={state.ready} busy={state.busy} onSend={send} />
        </>
      )}
    </div>
  );
}

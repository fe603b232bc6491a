// The root of the interface: starts the agent, shows the start-up failure
// screen while no tab exists, and otherwise keeps every tab's runtime alive
// with only the focused one visible. The splash, the window-wide toast and the
// update offer sit above whichever of the two is shown.
import { memo, useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { RootController } from "./root/controller";
import type { AgentLink, TabMeta } from "./root/state";
import { Splash, shouldShowSplash } from "./ui/frame/splash";
import { StartupFailure } from "./ui/frame/startup-failure";
import { TabRuntimeView } from "./ui/tab/tab-view";
import { ConfirmHost } from "./ui/common/confirm-dialog";
import { useRootLayout } from "./ui/tab/root-layout";
import type { TabLayout } from "./runtime";
import { ToastHost } from "./ui/common/toast";
import { UpdateOverlay } from "./ui/update/overlay";
import { useUpdater } from "./ui/update/use-updater";

export interface AppProps {
  /** A prepared root (perhaps already started), for the page's start and for tests that drive frames by hand. */
  controller?: RootController;
}

export function App({ controller: given }: AppProps) {
  const [controller] = useState(() => given ?? new RootController());
  useEffect(() => {
    // Cancellation marks make the double run of development mode harmless:
    // the first start-up is cancelled before it can spawn.
    controller.ensureStarted();
    return controller.stop;
  }, [controller]);
  useEffect(() => {
    window.addEventListener("keydown", controller.handleKey);
    return () => window.removeEventListener("keydown", controller.handleKey);
  }, [controller]);
  const root = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  // The splash does not wait for the agent: the root starts behind it.
  const [splash, setSplash] = useState(shouldShowSplash);
  const hideSplash = useCallback(() => setSplash(false), []);
  const update = useUpdater();
  // One layout for every tab: a toggle, a drag or the window's width changes them all.
  const layout = useRootLayout();

  return (
    <>
      {root.failure !== null && root.tabs.length === 0 ? (
        <StartupFailure details={root.failure.details} onRetry={controller.retry} />
      ) : (
        <div className="app-root" data-testid="app-root" style={{ height: "100%" }}>
          {root.tabs.map((tab) => (
            <TabSlot
              // A tab that a restarted agent knows under a new id keeps its runtime.
              key={tab.key ?? tab.id}
              tabId={tab.id}
              tabs={root.tabs}
              focusedTabId={root.focusedTabId}
              agent={root.agent}
              controller={controller}
              layout={layout}
            />
          ))}
        </div>
      )}
      <ToastHost />
      <ConfirmHost />
      <UpdateOverlay state={update.state} onInstall={update.install} onLater={update.later} />
      {splash && <Splash onDone={hideSplash} />}
    </>
  );
}

const TabSlot = memo(function TabSlot(props: {
  tabId: string;
  tabs: TabMeta[];
  focusedTabId: string;
  agent: AgentLink;
  controller: RootController;
  layout: TabLayout;
}) {
  const { tabId, controller } = props;
  const onCloseTab = useCallback(() => controller.closeTab(tabId), [controller, tabId]);
  return (
    <TabRuntimeView
      tabId={tabId}
      focused={tabId === props.focusedTabId}
      registerDispatch={controller.registerDispatch}
      onNewTab={controller.openTab}
      onCloseTab={onCloseTab}
      closeTab={controller.closeTab}
      canCloseTab={props.tabs.length > 1}
      tabs={props.tabs}
      focusedTabId={props.focusedTabId}
      setFocusedTabId={controller.focusTab}
      layout={props.layout}
      agent={props.agent}
      restartAgent={controller.restartAgent}
    />
  );
});

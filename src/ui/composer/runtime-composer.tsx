// The composer wired to one tab's runtime: the one place that maps the
// runtime's state and operations onto the composer's props.
import type { TabRuntime } from "../../runtime";
import { Composer } from "./composer";
import type { ComposerPlatform } from "./platform";
import type { SlashCmd } from "./types";

export interface RuntimeComposerProps {
  runtime: TabRuntime;
  slashCommands: readonly SlashCmd[];
  /** Tests put a recording platform here; the app uses the host's. */
  platform?: ComposerPlatform;
}

export function RuntimeComposer({ runtime, slashCommands, platform }: RuntimeComposerProps) {
  const { state, ops, ui } = runtime;
  return (
    <Composer
      ops={ops}
      draft={ui.draft}
      // While the agent restarts the user keeps typing; what is sent waits in the queue.
      disabled={!state.ready && !state.offline}
      offline={state.offline}
      busy={state.busy}
      busyLabel={runtime.busyLabel}
      modelLabel={runtime.modelLabel}
      effort={runtime.effort}
      editMode={runtime.editMode}
      slashCommands={slashCommands}
      mentionResults={state.mentionResults}
      workspaceDir={runtime.workspaceDir}
      queuedSends={state.queuedSends}
      active={runtime.focused}
      platform={platform}
    />
  );
}

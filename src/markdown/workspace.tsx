// The tab's workspace folder and editor command, for every rendered block of
// the tab. Blocks read it at click time through a stable getter, so a change of
// workspace or editor applies on the next click without redrawing the thread.
import { createContext, useContext, useRef, type ReactNode } from "react";

export interface Workspace {
  /** The tab's workspace folder. */
  dir?: string;
  /** The editor command from the agent's settings. */
  editor?: string;
}

type WorkspaceGetter = () => Workspace;

const NO_WORKSPACE: Workspace = {};
const WorkspaceContext = createContext<WorkspaceGetter>(() => NO_WORKSPACE);

export function WorkspaceProvider({ dir, editor, children }: Workspace & { children?: ReactNode }) {
  const current = useRef<Workspace>({ dir, editor });
  current.current = { dir, editor };
  const getter = useRef<WorkspaceGetter>(() => current.current).current;
  return <WorkspaceContext.Provider value={getter}>{children}</WorkspaceContext.Provider>;
}

/** A function that returns the workspace as it is at the moment of the call. */
export function useWorkspace(): WorkspaceGetter {
  return useContext(WorkspaceContext);
}

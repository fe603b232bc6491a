// Files dropped on the window from other programs, for the active tab only;
// the veil shows while they are dragged over it.
import { useEffect, useRef } from "react";
import { hideDropOverlay, showDropOverlay } from "../../appearance/drop-overlay";
import type { ComposerPlatform } from "./platform";

export function useWindowFileDrop(active: boolean, platform: ComposerPlatform, onDrop: (paths: string[]) => void) {
  const latest = useRef(onDrop);
  latest.current = onDrop;

  useEffect(() => {
    if (!active) return;
    let stop: (() => void) | null = null;
    let gone = false;
    platform
      .listenFileDrags({
        enter: showDropOverlay,
        leave: hideDropOverlay,
        drop: (paths) => {
          hideDropOverlay();
          if (paths.length > 0) latest.current(paths);
        },
      })
      .then(
        (unlisten) => {
          if (gone) unlisten();
          else stop = unlisten;
        },
        (error) => console.error("drag-drop listen failed", error),
      );
    return () => {
      gone = true;
      stop?.();
      // A tab that stops listening mid-drag must not leave the veil behind.
      hideDropOverlay();
    };
  }, [active, platform]);
}

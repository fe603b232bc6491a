// Short-lived feedback (a check mark after open or copy). Each owner has its
// own timer; a new flash restarts it and unmounting cancels it.
import { useCallback, useEffect, useRef, useState } from "react";

export function useFlash<T>(ms: number): [T | null, (value: T) => void] {
  const [value, setValue] = useState<T | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const flash = useCallback(
    (next: T) => {
      // Outcomes of opening and copying arrive asynchronously, possibly after
      // the block has gone.
      if (!mounted.current) return;
      clearTimeout(timer.current);
      setValue(next);
      timer.current = setTimeout(() => setValue(null), ms);
    },
    [ms],
  );

  return [value, flash];
}

// A file named in agent text: click (or Enter/Space) opens it in the editor at
// its line, right-click copies it. Opening that fails copies instead, so the
// user can still paste the path somewhere useful.
import { memo, type MouseEvent } from "react";
import { Check, FileCode2 } from "lucide-react";
import { t, useLang } from "../i18n";
import { fileRefText, lineToOpen, type FileRef } from "./file-ref";
import { copyText, openWithEditor } from "./open-target";
import { resolveAgainstWorkspace } from "./resolve-against-workspace";
import { useFlash } from "./use-flash";
import { useWorkspace } from "./workspace";

const FEEDBACK_MS = 1200;

export const FilePill = memo(function FilePill({ path, line }: FileRef) {
  useLang();
  const workspace = useWorkspace();
  const [done, flash] = useFlash<"open" | "copy">(FEEDBACK_MS);
  const display = fileRefText({ path, line });

  // A check mark only for a copy that worked: a failed one must not look done.
  const copy = async () => {
    if (await copyText(display)) flash("copy");
  };
  const open = async () => {
    const ws = workspace();
    try {
      if (await openWithEditor(ws, resolveAgainstWorkspace(ws.dir, path), lineToOpen(line))) flash("open");
    } catch {
      await copy();
    }
  };
  const onContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    void copy();
  };

  return (
    <button
      type="button"
      className="md-file-pill"
      title={t("markdown.filePillTitle")}
      data-feedback={done ?? undefined}
      onClick={() => void open()}
      onContextMenu={onContextMenu}
    >
      {done ? <Check size={11} aria-hidden /> : <FileCode2 size={11} aria-hidden />}
      <span className="md-file-pill-path">{path}</span>
      {line !== undefined && <span className="md-file-pill-line">:{line}</span>}
    </button>
  );
});

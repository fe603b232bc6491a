// The files the agent read or changed in this session, as a tree, each with
// open-in-editor and copy-path buttons. A list of thousands draws only the
// rows near the visible part of the panel.
import { memo, useCallback, useMemo, useRef, type CSSProperties } from "react";
import { Copy, ExternalLink, File, FolderClosed } from "lucide-react";
import { t, useLang } from "../../i18n";
import { copyText } from "../../markdown/open-target";
import type { SessionFile } from "../../state";
import { openContextFile } from "./open-file";
import { useRowWindow } from "./row-window";
import { buildSessionTree, type TreeNode } from "./session-tree";

/** Deeper rows stop moving right, so their names stay readable in a narrow column. */
export const MAX_INDENT_DEPTH = 10;

const ROW_HEIGHT: Readonly<Record<TreeNode["kind"], number>> = { dir: 24, file: 36 };

function indent(depth: number): number {
  return 4 + 14 * Math.min(depth, MAX_INDENT_DEPTH);
}

function rowStyle(node: TreeNode, top: number): CSSProperties {
  return { top, height: ROW_HEIGHT[node.kind], paddingLeft: indent(node.depth) };
}

export interface FilesTabProps {
  files: readonly SessionFile[];
  workspaceDir?: string;
  editor?: string;
}

type FileNode = Extract<TreeNode, { kind: "file" }>;

const FileRow = memo(function FileRow({ node, top, open }: { node: FileNode; top: number; open: (path: string) => void }) {
  useLang();
  const statusTitle = node.status === "m" ? t("contextPanel.fileModified") : t("contextPanel.fileInContext");
  return (
    <li className="ctx-file" data-testid="ctx-file" data-path={node.path} style={rowStyle(node, top)}>
      <File size={13} className="ctx-file-icon" aria-hidden />
      <span className="ctx-file-text" title={node.path}>
        <span className="ctx-file-name">{node.name}</span>
        <span className="ctx-file-path">{node.path}</span>
      </span>
      <span className="ctx-file-dot" data-status={node.status} title={statusTitle} aria-label={statusTitle} role="img" />
      <button
        type="button"
        className="ctx-icon-btn"
        title={t("contextPanel.openFile", { path: node.path })}
        aria-label={t("contextPanel.openFile", { path: node.path })}
        onClick={() => open(node.path)}
      >
        <ExternalLink size={12} aria-hidden />
      </button>
      <button
        type="button"
        className="ctx-icon-btn"
        title={t("contextPanel.copyPath", { path: node.path })}
        aria-label={t("contextPanel.copyPath", { path: node.path })}
        onClick={() => void copyText(node.path)}
      >
        <Copy size={12} aria-hidden />
      </button>
    </li>
  );
});

export const FilesTab = memo(function FilesTab({ files, workspaceDir, editor }: FilesTabProps) {
  useLang();
  const nodes = useMemo(() => buildSessionTree(files), [files]);
  const heights = useMemo(() => nodes.map((n) => ROW_HEIGHT[n.kind]), [nodes]);
  const list = useRef<HTMLUListElement>(null);
  const { range, offsets } = useRowWindow(list, heights);
  const open = useCallback((path: string) => openContextFile(workspaceDir, editor, path), [workspaceDir, editor]);
  return (
    <section className="ctx-block" data-testid="ctx-files">
      <div className="ctx-block-head">
        <span className="ctx-block-title">{t("contextPanel.filesTitle")}</span>
        <span className="ctx-block-meta">{files.length > 0 ? t("contextPanel.filesCount", { count: files.length }) : "—"}</span>
      </div>
      {nodes.length === 0 ? (
        <p className="ctx-empty">{t("contextPanel.noFilesMsg")}</p>
      ) : (
        <ul ref={list} className="ctx-tree" style={{ height: offsets[nodes.length] }}>
          {nodes.slice(range.start, range.end).map((node, i) =>
            node.kind === "dir" ? (
              <li key={node.key} className="ctx-dir" style={rowStyle(node, offsets[range.start + i])} title={node.name}>
                <FolderClosed size={13} className="ctx-dir-icon" aria-hidden />
                <span className="ctx-dir-name">{node.name}/</span>
              </li>
            ) : (
              <FileRow key={node.key} node={node} top={offsets[range.start + i]} open={open} />
            ),
          )}
        </ul>
      )}
    </section>
  );
});

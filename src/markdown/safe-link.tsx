// Links in agent text never navigate the web view: web addresses go to the
// system browser, anything else is treated as a file for the editor.
import { type MouseEvent, type ReactNode } from "react";
import { Check, ExternalLink } from "lucide-react";
import { t, useLang } from "../i18n";
import { isExternalLink, parseLocalTarget } from "./link-target";
import { openUrl } from "../host/opener";
import { copyText, openWithEditor } from "./open-target";
import { resolveAgainstWorkspace } from "./resolve-against-workspace";
import { useFlash } from "./use-flash";
import { useWorkspace } from "./workspace";

const FEEDBACK_MS = 1200;

/** `href` must already have passed the URL filter (unsafe targets are empty). */
export function SafeLink({ href = "", id, children }: { href?: string; id?: string; children?: ReactNode }) {
  useLang();
  const workspace = useWorkspace();
  const [copied, flash] = useFlash<true>(FEEDBACK_MS);

  if (isExternalLink(href)) {
    const onClick = (e: MouseEvent) => {
      e.preventDefault();
      openUrl(href).catch(() => {
        window.open(href, "_blank", "noopener,noreferrer");
      });
    };
    return (
      <a className="md-link md-link-external" id={id} href={href} title={t("markdown.externalLinkTitle", { href })} onClick={onClick}>
        {children}
        <ExternalLink className="md-link-icon" size={11} aria-hidden />
      </a>
    );
  }

  const onClick = async (e: MouseEvent<HTMLAnchorElement>) => {
    e.preventDefault();
    if (href === "") return;
    // Footnote references and back-references point into the same answer.
    if (href.startsWith("#")) {
      scrollToAnchor(e.currentTarget, href.slice(1));
      return;
    }
    const ws = workspace();
    const target = parseLocalTarget(href);
    try {
      await openWithEditor(ws, resolveAgainstWorkspace(ws.dir, target.path), target.line);
    } catch {
      if (await copyText(href)) flash(true);
    }
  };
  return (
    // An emptied (unsafe) target keeps no href at all, so nothing can follow it.
    <a className="md-link" id={id} href={href === "" ? undefined : href} title={t("markdown.localLinkTitle", { href })} onClick={onClick}>
      {children}
      {copied && <Check className="md-link-icon" size={11} aria-hidden />}
    </a>
  );
}

function scrollToAnchor(from: HTMLElement, id: string): void {
  let decoded = id;
  try {
    decoded = decodeURIComponent(id);
  } catch {
    // Use the id as written.
  }
  const scope = from.closest(".md") ?? document;
  const target = Array.from(scope.querySelectorAll("[id]")).find((el) => el.id === decoded);
  target?.scrollIntoView({ block: "nearest" });
}

// The layout checker: run in the real page, it collects the drawn boxes of a
// surface's controls, texts and icons and reports what a person would see as
// broken: two of them drawn over each other, text cut off where no ellipsis
// says so, and controls pushed out of their container or the window.
import type { WebDriver } from "selenium-webdriver";
import { inPage } from "./host";

export interface LayoutCheckOptions {
  /**
   * Parts of the surface the checker leaves out, as CSS selectors; each entry
   * in a caller's list says why (kept short: every one hides a class of fault).
   */
  ignore?: readonly string[];
}

/**
 * The page-side checker, a function's source taking (rootSelector, ignoreSelectors).
 * Answers one line per finding, or a `pageError` when the root is missing.
 *
 * - Overlap: two boxes (control, text line, icon) that intersect by more than
 *   a pixel both ways, neither holding the other, drawn in the same layer (the
 *   nearest positioned-out-of-flow ancestor: a popover or a floating button
 *   is meant to lie over what is behind it).
 * - Cut: a line of text partly hidden by a clipping ancestor that does not
 *   scroll, unless that ancestor (or the text's own block) ends it with an
 *   ellipsis or a line clamp. Text hidden whole is a choice of the design
 *   (a hint dropped from a full row), not a cut.
 * - Outside: a control partly hidden by a clipping ancestor that does not
 *   scroll, or reaching past the window.
 */
const CHECKER = `(rootSelector, ignore) => {
  const roots = Array.from(document.querySelectorAll(rootSelector));
  if (roots.length === 0) throw new Error("no element matches " + rootSelector);
  const vw = document.documentElement.clientWidth, vh = document.documentElement.clientHeight;
  const findings = [];
  const styleOf = new Map();
  const cs = (el) => { let s = styleOf.get(el); if (!s) { s = getComputedStyle(el); styleOf.set(el, s); } return s; };
  const ignored = (el) => ignore.some((sel) => el.closest(sel));

  const shown = new Map();
  const isShown = (el) => {
    if (!el || el.nodeType !== 1) return true;
    if (shown.has(el)) return shown.get(el);
    const s = cs(el);
    let ok = s.display !== "none" && s.visibility !== "hidden" && s.visibility !== "collapse" &&
      parseFloat(s.opacity) > 0.05 && !(s.clip && s.clip.startsWith("rect(0")) && s.clipPath !== "inset(50%)";
    if (ok && el.parentElement) ok = isShown(el.parentElement);
    shown.set(el, ok);
    return ok;
  };

  const clips = (s, axis) => {
    const v = axis === "x" ? s.overflowX : s.overflowY;
    return v !== "visible";
  };
  const scrolls = (el, s, axis) => {
    const v = axis === "x" ? s.overflowX : s.overflowY;
    return v === "auto" || v === "scroll";
  };

  // The visible part of a rectangle once every clipping element from \`from\` up (and the window) had its say,
  // and the first ancestor that cut it without being a scroller, per axis.
  function clipOf(from, rect) {
    let { left, top, right, bottom } = rect;
    let cutX = null, cutY = null, scrolledX = false, scrolledY = false;
    for (let a = from; a; a = a.parentElement) {
      const s = cs(a);
      const cx = clips(s, "x"), cy = clips(s, "y");
      if (cx || cy) {
        const r = a.getBoundingClientRect();
        const bl = parseFloat(s.borderLeftWidth) || 0, bt = parseFloat(s.borderTopWidth) || 0;
        const inner = { left: r.left + bl, top: r.top + bt, right: r.left + bl + a.clientWidth, bottom: r.top + bt + a.clientHeight };
        if (cx) {
          const nl = Math.max(left, inner.left), nr = Math.min(right, inner.right);
          if ((nl > left + 1 || nr < right - 1) && !cutX) {
            if (scrolls(a, s, "x")) scrolledX = true; else cutX = a;
          }
          left = nl; right = nr;
        }
        if (cy) {
          const nt = Math.max(top, inner.top), nb = Math.min(bottom, inner.bottom);
          if ((nt > top + 1 || nb < bottom - 1) && !cutY) {
            if (scrolls(a, s, "y")) scrolledY = true; else cutY = a;
          }
          top = nt; bottom = nb;
        }
      }
      if (s.position === "fixed") break;
    }
    const visible = { left: Math.max(left, 0), top: Math.max(top, 0), right: Math.min(right, vw), bottom: Math.min(bottom, vh) };
    const pastWindow = (left < -1 || top < -1 || right > vw + 1 || bottom > vh + 1) && !scrolledX && !scrolledY;
    return { visible, cutX, cutY, scrolled: scrolledX || scrolledY, pastWindow };
  }

  const layerOf = (el, root) => {
    for (let a = el; a && a !== root; a = a.parentElement) {
      const p = cs(a).position;
      if (p === "absolute" || p === "fixed" || p === "sticky") return a;
    }
    return root;
  };

  const name = (el) => {
    const parts = [];
    for (let a = el; a && parts.length < 3 && a.tagName !== "BODY"; a = a.parentElement) {
      const id = a.getAttribute("data-testid");
      const cls = typeof a.className === "string" && a.className.trim() ? "." + a.className.trim().split(/\\s+/)[0] : "";
      parts.unshift(a.tagName.toLowerCase() + (id ? '[data-testid="' + id + '"]' : cls));
      if (id) break;
    }
    return parts.join(" > ");
  };
  const box = (r) => "[" + [r.left, r.top, r.right - r.left, r.bottom - r.top].map(Math.round).join(",") + "]";
  const text = (s) => JSON.stringify(s.replace(/\\s+/g, " ").trim().slice(0, 40));

  const CONTROL = "button, input, textarea, select, a[href], [role=tab], [role=option], [role=menuitem], [role=radio], [role=switch], [role=checkbox]";
  const items = [];
  // A control told to be outside is one finding, not one more for each text in it.
  const reportedOutside = new Set();
  const controlOf = (el) => el.closest(CONTROL);
  const ellipsisAt = (el) => {
    for (let a = el; a; a = a.parentElement) {
      const s = cs(a);
      if (s.textOverflow === "ellipsis" || (s.webkitLineClamp && s.webkitLineClamp !== "none")) return true;
      if (s.display !== "inline" && s.display !== "contents") return false;
    }
    return false;
  };
  const cutEllipsis = (el, cutter) => {
    // The ellipsis is drawn by the block that cuts, or by the block of the text itself.
    if (ellipsisAt(el)) return true;
    const s = cs(cutter);
    return s.textOverflow === "ellipsis" || (s.webkitLineClamp && s.webkitLineClamp !== "none");
  };

  for (const root of roots) {
    if (!isShown(root)) continue;
    for (const el of root.querySelectorAll(CONTROL + ", svg")) {
      if (!isShown(el) || ignored(el) || (el.tagName.toLowerCase() === "svg" && el.closest(CONTROL))) continue;
      if (el.closest("svg") !== el && el.closest("svg")) continue;
      const r = el.getBoundingClientRect();
      if (r.width <= 1 || r.height <= 1) continue;
      const c = clipOf(el.parentElement, r);
      const isControl = el.matches(CONTROL);
      const vis = c.visible;
      if (vis.right - vis.left <= 0 || vis.bottom - vis.top <= 0) continue;
      const cutter = c.cutX || c.cutY;
      if (isControl && (cutter || c.pastWindow)) {
        reportedOutside.add(el);
        findings.push("outside: " + name(el) + " " + text(el.textContent || el.getAttribute("aria-label") || "") + " " + box(r) +
          (cutter ? " is cut by " + name(cutter) + " " + box(cutter.getBoundingClientRect()) : " reaches past the window " + vw + "x" + vh));
      }
      // A field's text is no node of the page: a field pressed flatter than it is tall on its
      // own (a column that gave it less than its height) is its cut text.
      if (el.matches("input:not([type=checkbox]):not([type=radio]):not([type=range]), select") && !reportedOutside.has(el)) {
        const before = el.style.flexShrink;
        el.style.flexShrink = "0";
        const natural = el.getBoundingClientRect().height;
        el.style.flexShrink = before;
        if (natural > r.height + 2) {
          findings.push("cut: field " + name(el) + " " + text(el.value || el.placeholder || "") + " " + box(r) + " is pressed to " +
            Math.round(r.height) + " px of its " + Math.round(natural) + " px");
        }
      }
      items.push({ el, owner: el, kind: isControl ? "control" : "icon", rect: vis, layer: layerOf(el, root), label: text(el.textContent || el.getAttribute("aria-label") || "") });
    }
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.data.trim()) continue;
      const owner = node.parentElement;
      if (!owner || !isShown(owner) || ignored(owner) || owner.closest("svg, style, script, textarea, option")) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const r of range.getClientRects()) {
        if (r.width <= 1 || r.height <= 1) continue;
        const c = clipOf(owner, r);
        const vis = c.visible;
        const w = vis.right - vis.left, h = vis.bottom - vis.top;
        if (w <= 0 || h <= 0) continue;
        const cutter = (c.cutX && !cutEllipsis(owner, c.cutX) ? c.cutX : null) || (c.cutY && h < r.height - 2 ? c.cutY : null);
        const control = controlOf(owner);
        if (control && reportedOutside.has(control)) {
          // told already
        } else if (cutter) {
          findings.push("cut: " + name(owner) + " " + text(node.data) + " " + box(r) + " is cut by " + name(cutter) + " " +
            box(cutter.getBoundingClientRect()) + " without an ellipsis");
        } else if (c.pastWindow) {
          findings.push("outside: text " + name(owner) + " " + text(node.data) + " " + box(r) + " reaches past the window " + vw + "x" + vh);
        }
        // The line box is taller than the glyphs: lines set tight touch without overlapping.
        const inset = Math.min(3, r.height * 0.15);
        items.push({ el: owner, owner, kind: "text", rect: { ...vis, top: vis.top + inset, bottom: vis.bottom - inset }, layer: layerOf(owner, root), label: text(node.data) });
      }
    }
  }

  const related = (a, b) => a.owner.contains(b.owner) || b.owner.contains(a.owner);
  // Two controls drawn over each other are one finding, whichever of their texts and icons overlap too.
  const unit = (item) => {
    const c = controlOf(item.owner);
    return c && roots.some((r) => r.contains(c)) ? c : item.owner;
  };
  const units = new Map();
  const unitId = (el) => { if (!units.has(el)) units.set(el, units.size); return units.get(el); };
  const seen = new Set();
  for (let i = 0; i < items.length; i++) {
    for (let j = i + 1; j < items.length; j++) {
      const a = items[i], b = items[j];
      if (a.layer !== b.layer || related(a, b)) continue;
      const dx = Math.min(a.rect.right, b.rect.right) - Math.max(a.rect.left, b.rect.left);
      const dy = Math.min(a.rect.bottom, b.rect.bottom) - Math.max(a.rect.top, b.rect.top);
      if (dx <= 1 || dy <= 1) continue;
      const ua = unitId(unit(a)), ub = unitId(unit(b));
      const pair = ua < ub ? ua + ":" + ub : ub + ":" + ua;
      if (ua === ub || seen.has(pair)) continue;
      seen.add(pair);
      const line = "overlap: " + a.kind + " " + name(a.owner) + " " + a.label + " " + box(a.rect) + " and " + b.kind + " " + name(b.owner) + " " + b.label + " " + box(b.rect);
      findings.push(line);
    }
  }
  return findings;
}`;

/** Checks the surface(s) matching `rootSelector`; answers the findings, one readable line each. */
export async function checkLayout(driver: WebDriver, rootSelector: string, options: LayoutCheckOptions = {}): Promise<string[]> {
  const answer = await inPage<string[] | { pageError: string }>(driver, CHECKER, rootSelector, options.ignore ?? []);
  if (!Array.isArray(answer)) throw new Error(`the layout check of ${rootSelector} failed: ${answer.pageError}`);
  return answer;
}

/**
 * Waits until nothing moves in the surface: its transitions and animations
 * that end have ended (a panel sliding in is checked where it stops), and a
 * frame has been drawn since. What only fades or changes colour, and what
 * moves elsewhere in the window (a tab's dot ringing in the tab bar while a
 * popover is checked), is not waited for. With `boxesStill`, the surface's
 * boxes must also stand still: after a resize, a fold can begin a moment
 * after the check would otherwise start.
 */
export async function settleLayout(
  driver: WebDriver,
  rootSelector: string,
  { timeoutMs = 3_000, boxesStill = false }: { timeoutMs?: number; boxesStill?: boolean } = {},
): Promise<void> {
  await inPage(
    driver,
    `(rootSelector, timeoutMs, boxesStill) => new Promise((resolve) => {
       const deadline = Date.now() + timeoutMs;
       const paintOnly = /^(opacity|color|background.*|box-shadow|border.*-color|outline.*|filter|offset|computedOffset|easing|composite)$/;
       const roots = Array.from(document.querySelectorAll(rootSelector));
       const moving = () => document.getAnimations().filter((a) => {
         const effect = a.effect;
         const target = effect && effect.target;
         if (a.playState !== "running" || !target || effect.getTiming().iterations === Infinity) return false;
         if (!roots.some((r) => r.contains(target) || target.contains(r))) return false;
         const props = a.transitionProperty ? [a.transitionProperty] : effect.getKeyframes().flatMap((k) => Object.keys(k));
         return props.some((p) => !paintOnly.test(p));
       });
       // Where every box stands, beating elements left out (they move by design). A fold that
       // starts a moment after a resize shows here before its animation is listed.
       const boxes = () => roots.flatMap((r) => Array.from(r.querySelectorAll("*")))
         .filter((el) => !el.closest("[data-beat]"))
         .slice(0, 3000)
         .map((el) => { const b = el.getBoundingClientRect(); return b.left + "," + b.top + "," + b.width + "," + b.height; })
         .join(";");
       let last = null;
       let still = 0;
       const step = () => {
         if (Date.now() > deadline) return resolve(null);
         const now = moving().length === 0 ? (boxesStill ? boxes() : "") : null;
         still = now !== null && now === last ? still + 1 : 0;
         last = now;
         // A frame since (with the boxes, two unchanged): the observers that size things
         // (and the views they redraw) have caught up.
         if (still >= (boxesStill ? 2 : 1)) resolve(null);
         else requestAnimationFrame(() => setTimeout(step, 10));
       };
       step();
     })`,
    rootSelector,
    timeoutMs,
    boxesStill,
  );
}

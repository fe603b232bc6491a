// Runs a bench page in headless Chromium: builds it with the app's Vite setup,
// serves it on a local port, and waits for the page to post its figures to
// /result. Needs /usr/bin/chromium (Debian package "chromium"), or CHROMIUM.

import { spawn } from "node:child_process";
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { build, type AliasOptions } from "vite";

export const repo = resolve(import.meta.dirname, "..");
const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
};

export interface BenchPage {
  /** The page's HTML file, relative to the repository. */
  html: string;
  /** Query text for the page's address, without the "?". */
  query?: string;
  alias?: AliasOptions;
  /** The window size the page is laid out in. */
  size?: { width: number; height: number };
  timeoutMs?: number;
}

/** The figures the page posted; a page that posts `{ error }` makes this throw. */
export async function runBenchPage<T>(page: BenchPage): Promise<T> {
  const work = mkdtempSync(join(tmpdir(), "bench-page-"));
  const out = join(work, "dist");
  try {
    await build({
      root: repo,
      logLevel: "warn",
      configFile: false,
      plugins: [react()],
      resolve: { alias: page.alias },
      build: { outDir: out, emptyOutDir: true, rollupOptions: { input: join(repo, page.html) }, assetsInlineLimit: 0 },
    });

    let report!: (r: unknown) => void;
    const reported = new Promise<unknown>((resolve) => (report = resolve));
    const server = createServer((req, res) => {
      if (req.method === "POST" && req.url === "/result") {
        let body = "";
        req.on("data", (c) => (body += c));
        req.on("end", () => {
          res.end("ok");
          report(JSON.parse(body));
        });
        return;
      }
      const path = join(out, decodeURIComponent((req.url ?? "/").split("?")[0]));
      if (!path.startsWith(out) || !existsSync(path) || !statSync(path).isFile()) {
        res.statusCode = 404;
        res.end();
        return;
      }
      res.setHeader("content-type", TYPES[extname(path)] ?? "application/octet-stream");
      createReadStream(path).pipe(res);
    });
    await new Promise<void>((listening) => server.listen(0, "127.0.0.1", listening));
    const { port } = server.address() as { port: number };
    const { width, height } = page.size ?? { width: 1280, height: 800 };

    const chrome = spawn(
      CHROMIUM,
      [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--no-first-run",
        "--disable-sync",
        `--user-data-dir=${join(work, "profile")}`,
        `--window-size=${width},${height}`,
        `http://127.0.0.1:${port}/${page.html}${page.query ? `?${page.query}` : ""}`,
      ],
      { stdio: "ignore" },
    );
    const exitedEarly = new Promise<never>((_, fail) => chrome.on("exit", (code) => fail(new Error(`chromium exited early (${code})`))));
    let timer: NodeJS.Timeout | undefined;
    const limit = page.timeoutMs ?? 600_000;
    const timedOut = new Promise<never>((_, fail) => {
      timer = setTimeout(() => fail(new Error(`the bench page did not report within ${limit / 1000} s`)), limit);
    });
    let result: unknown;
    try {
      result = await Promise.race([reported, exitedEarly, timedOut]);
    } finally {
      clearTimeout(timer);
      chrome.removeAllListeners("exit");
      chrome.kill("SIGTERM");
      server.close();
    }
    const error = (result as { error?: string }).error;
    if (error) throw new Error(error);
    return result as T;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

export const median = (xs: readonly number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s[Math.floor(s.length / 2)];
};

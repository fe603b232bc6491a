// The desktop's default application for web links, mail, text files and
// folders, as a script that writes down what it was asked to open: a test sees
// exactly what the opener handed to the system, and nothing starts for real.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { AppHome } from "./app";

export function installStandInOpener(home: AppHome): void {
  const script = join(home.root, "opener.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${openedFile(home)}"\n`);
  chmodSync(script, 0o755);
  const kinds = ["x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto", "text/plain", "inode/directory"];
  mkdirSync(join(home.data, "applications"), { recursive: true });
  writeFileSync(
    join(home.data, "applications", "stand-in-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Stand-in opener\nExec=${script} %u\nNoDisplay=true\nMimeType=${kinds.join(";")};\n`,
  );
  writeFileSync(
    join(home.config, "mimeapps.list"),
    `[Default Applications]\n${kinds.map((k) => `${k}=stand-in-opener.desktop`).join("\n")}\n`,
  );
}

const openedFile = (home: AppHome) => join(home.root, "opened.txt");

/** What the stand-in opener was asked to open so far, in order. */
export function opened(home: AppHome): string[] {
  const file = openedFile(home);
  return existsSync(file) ? readFileSync(file, "utf8").trim().split("\n") : [];
}

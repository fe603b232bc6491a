import { Agent } from "./agent.ts";
import { fixedClock, realClock } from "./clock.ts";
import { LineReader } from "./line-reader.ts";
import { parseOptions } from "./options.ts";
import { Outbox } from "./outbox.ts";

/** How long the agent may take to end once its input is gone. */
const EXIT_DEADLINE_MS = 900;

function main(): void {
  const opts = parseOptions(process.argv.slice(2), process.env, process.cwd());
  if (typeof opts === "string") {
    process.stderr.write(`${opts}\n`);
    process.exit(2);
  }
  const out = new Outbox(
    (line) => process.stdout.write(`${line}\n`),
    (line) => process.stderr.write(`${line}\n`),
  );
  const agent = new Agent(opts, out, opts.fast ? fixedClock() : realClock(opts.tokenPauseMs));

  // Lines are handled strictly in order: a command may wait briefly (stopping a turn before a
  // session loads), and the next one must not overtake it.
  let chain = Promise.resolve();
  const reader = new LineReader(
    (line) => {
      chain = chain.then(() => agent.handleLine(line)).catch((err) => out.diagnostic(`command failed: ${err?.stack ?? err}`));
    },
    () => out.diagnostic("a command line longer than 16 MiB was dropped"),
  );

  let ending = false;
  const end = (code: number) => {
    if (ending) return;
    ending = true;
    setTimeout(() => {
      agent.killEverything();
      process.exit(code);
    }, EXIT_DEADLINE_MS).unref();
    // Whatever was already read is handled first, briefly; then every turn and job is stopped.
    const settled = new Promise<void>((resolve) => setTimeout(resolve, EXIT_DEADLINE_MS / 3).unref());
    void Promise.race([chain, settled])
      .then(() => agent.shutdown())
      .finally(() => process.exit(code));
  };

  process.stdin.on("data", (chunk: Buffer) => reader.push(chunk));
  process.stdin.on("end", () => {
    reader.end();
    // Tests of the host's stop procedure need an agent that outlives its input
    // and its termination signal: only a forced stop ends it.
    if (process.env.VELDRANE_SIM_LINGER === "1") {
      setInterval(() => {}, 1 << 30);
      process.removeAllListeners("SIGTERM");
      process.on("SIGTERM", () => {});
      return;
    }
    end(0);
  });
  process.stdin.on("error", () => end(0));
  // The reader of our output is gone: nobody is left to talk to.
  process.stdout.on("error", () => end(0));
  process.on("SIGTERM", () => end(0));
  process.on("SIGINT", () => end(0));
  process.on("SIGHUP", () => end(0));

  agent.start();
}

main();

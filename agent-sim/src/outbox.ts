import type { EventOf, IncomingEvent, IncomingEventType } from "../../src/protocol.ts";

/** The fields of an event besides `type` and `tabId`. */
export type EventFields<T extends IncomingEventType> = Omit<EventOf<T>, "type" | "tabId">;

/**
 * Everything the agent says goes through here: one compact JSON object per line on standard
 * output, `type` first and `tabId` second so a reader can route a line at a glance.
 * Diagnostics go to standard error and are never protocol.
 */
export class Outbox {
  private closed = false;
  private scrub: (text: string) => string = (text) => text;

  constructor(
    private readonly write: (line: string) => void,
    private readonly writeDiagnostic: (line: string) => void,
  ) {}

  toTab<T extends IncomingEventType>(tabId: string, type: T, fields: EventFields<T>): void {
    this.send({ type, tabId, ...fields } as unknown as IncomingEvent);
  }

  /** An event without a tab; only `$jobs` is meaningful this way. */
  broadcast<T extends IncomingEventType>(type: T, fields: EventFields<T>): void {
    this.send({ type, ...fields } as unknown as IncomingEvent);
  }

  error(tabId: string, message: string): void {
    this.toTab(tabId, "$error", { message });
  }

  diagnostic(text: string): void {
    if (this.closed) return;
    // One diagnostic is one stderr line, whatever the text holds, and never a key.
    this.writeDiagnostic(this.scrub(text).replace(/[\r\n]+/g, " ⏎ "));
  }

  /** Sets what every diagnostic passes through before it is written (the key's removal). */
  scrubDiagnostics(scrub: (text: string) => string): void {
    this.scrub = scrub;
  }

  close(): void {
    this.closed = true;
  }

  private send(event: IncomingEvent): void {
    if (this.closed) return;
    // JSON.stringify escapes line feeds inside strings, so one event is always one line.
    this.write(JSON.stringify(event));
  }
}

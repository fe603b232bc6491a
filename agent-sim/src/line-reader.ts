import { StringDecoder } from "node:string_decoder";

/** A command line longer than this is dropped whole rather than buffered without limit. */
export const MAX_LINE_CHARS = 16 * 1024 * 1024;

/**
 * Splits a byte stream into lines. Partial lines wait for the rest; a multi-byte character
 * cut between two chunks is joined again by the decoder.
 */
export class LineReader {
  private readonly decoder = new StringDecoder("utf8");
  private pending = "";
  private oversized = false;

  constructor(
    private readonly onLine: (line: string) => void,
    private readonly onOversized: () => void,
  ) {}

  push(chunk: Buffer | string): void {
    this.feed(typeof chunk === "string" ? chunk : this.decoder.write(chunk));
  }

  /** The end of input: a last line without a line feed still counts. */
  end(): void {
    this.feed(this.decoder.end());
    if (this.oversized) this.onOversized();
    else if (this.pending.length > 0) this.emit(this.pending);
    this.pending = "";
    this.oversized = false;
  }

  private feed(text: string): void {
    let start = 0;
    for (;;) {
      const nl = text.indexOf("\n", start);
      if (nl < 0) break;
      const piece = text.slice(start, nl);
      if (this.oversized) this.onOversized();
      else this.emit(this.pending + piece);
      this.pending = "";
      this.oversized = false;
      start = nl + 1;
    }
    if (this.oversized) return;
    this.pending += text.slice(start);
    if (this.pending.length > MAX_LINE_CHARS) {
      this.pending = "";
      this.oversized = true;
    }
  }

  private emit(line: string): void {
    const clean = line.endsWith("\r") ? line.slice(0, -1) : line;
    if (clean.trim().length > 0) this.onLine(clean);
  }
}

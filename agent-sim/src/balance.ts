import * as path from "node:path";
import type { BalanceInfoItem } from "../../src/protocol.ts";
import { readJson, writeFileAtomic } from "./fs-util.ts";

/** The provider bills in yuan; costs arrive in dollars. */
const CNY_PER_USD = 7.2;

interface BalanceFile {
  granted: number;
  toppedUp: number;
}

/**
 * The provider account's balance: a granted part, used first, and a topped-up part. Every
 * model call of the stand-in is taken off it, so the figure moves as the user works.
 */
export class Balance {
  private readonly file: string;
  private data: BalanceFile;

  constructor(home: string) {
    this.file = path.join(home, "balance.json");
    const stored = readJson<Partial<BalanceFile>>(this.file);
    this.data = {
      granted: typeof stored?.granted === "number" ? stored.granted : 10,
      toppedUp: typeof stored?.toppedUp === "number" ? stored.toppedUp : 40,
    };
  }

  spend(usd: number): void {
    if (usd <= 0) return;
    let cny = usd * CNY_PER_USD;
    const fromGranted = Math.min(cny, Math.max(0, this.data.granted));
    cny -= fromGranted;
    this.data = { granted: round(this.data.granted - fromGranted), toppedUp: round(this.data.toppedUp - cny) };
    writeFileAtomic(this.file, JSON.stringify(this.data) + "\n");
  }

  event(): { currency: string; total: number; isAvailable: boolean; balanceInfos: BalanceInfoItem[] } {
    const total = round(this.data.granted + this.data.toppedUp);
    return {
      currency: "CNY",
      total,
      isAvailable: total > 0,
      balanceInfos: [{ currency: "CNY", total, granted: this.data.granted, toppedUp: this.data.toppedUp }],
    };
  }
}

const round = (x: number) => Math.round(x * 1e6) / 1e6;

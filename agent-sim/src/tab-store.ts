import * as path from "node:path";
import { readJson, writeFileAtomic } from "./fs-util.ts";

export interface TabRecord {
  id: string;
  workspaceDir: string;
}

interface TabFile {
  nextNumber: number;
  activeId?: string;
  tabs: TabRecord[];
}

/**
 * The open tabs and the focused one, kept on disk so the next start restores them. Tab ids
 * are "tab-" and a number that never repeats within one data folder.
 */
export class TabStore {
  private readonly file: string;
  private data: TabFile;

  constructor(home: string, initialWorkspace: string) {
    this.file = path.join(home, "tabs.json");
    const stored = readJson<Partial<TabFile>>(this.file);
    const tabs = Array.isArray(stored?.tabs)
      ? stored.tabs.filter(
          (t): t is TabRecord => !!t && typeof t.id === "string" && typeof t.workspaceDir === "string",
        )
      : [];
    this.data = {
      nextNumber: typeof stored?.nextNumber === "number" ? stored.nextNumber : 1,
      activeId: typeof stored?.activeId === "string" ? stored.activeId : undefined,
      tabs,
    };
    if (this.data.tabs.length === 0) this.open(initialWorkspace);
    if (!this.find(this.data.activeId ?? "")) this.data.activeId = this.data.tabs[0]!.id;
    this.save();
  }

  get tabs(): readonly TabRecord[] {
    return this.data.tabs;
  }

  get activeId(): string {
    return this.data.activeId!;
  }

  find(id: string): TabRecord | undefined {
    return this.data.tabs.find((t) => t.id === id);
  }

  open(workspaceDir: string): TabRecord {
    const tab = { id: `tab-${this.data.nextNumber}`, workspaceDir };
    this.data = { ...this.data, nextNumber: this.data.nextNumber + 1, tabs: [...this.data.tabs, tab], activeId: tab.id };
    this.save();
    return tab;
  }

  close(id: string): void {
    const tabs = this.data.tabs.filter((t) => t.id !== id);
    const activeId = this.data.activeId === id ? tabs[0]?.id : this.data.activeId;
    this.data = { ...this.data, tabs, activeId };
    this.save();
  }

  activate(id: string): void {
    if (this.data.activeId === id) return;
    this.data = { ...this.data, activeId: id };
    this.save();
  }

  setWorkspace(id: string, workspaceDir: string): void {
    this.data = {
      ...this.data,
      tabs: this.data.tabs.map((t) => (t.id === id ? { ...t, workspaceDir } : t)),
    };
    this.save();
  }

  private save(): void {
    writeFileAtomic(this.file, JSON.stringify(this.data, null, 2) + "\n");
  }
}

// The dialog's pages in the order of its navigation column.
import { Bookmark, Brain, Coins, Cog, Cpu, Shield, Wrench, Zap, type LucideIcon } from "lucide-react";
import type { TKey } from "../../i18n";
import type { SettingsPage } from "../../runtime/ui-state";

export interface PageInfo {
  id: SettingsPage;
  icon: LucideIcon;
  label: TKey;
  desc: TKey;
}

export const SETTINGS_PAGES: readonly PageInfo[] = [
  { id: "general", icon: Cog, label: "settings.pageGeneralLabel", desc: "settings.pageGeneralDesc" },
  { id: "models", icon: Brain, label: "settings.pageModelsLabel", desc: "settings.pageModelsDesc" },
  { id: "mcp", icon: Wrench, label: "settings.pageMcpLabel", desc: "settings.pageMcpDesc" },
  { id: "skills", icon: Zap, label: "settings.pageSkillsLabel", desc: "settings.pageSkillsDesc" },
  { id: "memory", icon: Bookmark, label: "settings.pageMemoryLabel", desc: "settings.pageMemoryDesc" },
  { id: "rules", icon: Shield, label: "settings.pageRulesLabel", desc: "settings.pageRulesDesc" },
  { id: "billing", icon: Coins, label: "settings.pageBillingLabel", desc: "settings.pageBillingDesc" },
  { id: "shortcuts", icon: Cpu, label: "settings.pageShortcutsLabel", desc: "settings.pageShortcutsDesc" },
];

export function pageInfo(id: SettingsPage): PageInfo {
  return SETTINGS_PAGES.find((p) => p.id === id) ?? SETTINGS_PAGES[0];
}

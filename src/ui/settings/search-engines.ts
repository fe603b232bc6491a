// The web search services the agent can use, in the drop-down's order, with
// the credential each needs and where its key is obtained.
import type { TKey } from "../../i18n";
import type { KeyedSearchEngine, SearchApiKeyField, WebSearchEngine } from "../../protocol";

export interface KeyedEngineInfo {
  engine: KeyedSearchEngine;
  /** The patch field that stores (text) or removes (null) the key. */
  field: SearchApiKeyField;
  label: TKey;
  /** The provider's page where a key is created. */
  signupUrl: string;
}

export type EngineCredential = { kind: "none" } | { kind: "endpoint" } | ({ kind: "key" } & KeyedEngineInfo);

export interface EngineInfo {
  value: WebSearchEngine;
  option: TKey;
  credential: EngineCredential;
}

const keyed = (engine: KeyedSearchEngine, field: SearchApiKeyField, signupUrl: string): EngineCredential => ({
  kind: "key",
  engine,
  field,
  label: `settings.webSearchApiKey.${engine}` as TKey,
  signupUrl,
});

export const WEB_SEARCH_ENGINES: readonly EngineInfo[] = [
  { value: "bing", option: "settings.webSearchEngineBing", credential: { kind: "none" } },
  { value: "searxng", option: "settings.webSearchEngineSearxng", credential: { kind: "endpoint" } },
  { value: "metaso", option: "settings.webSearchEngineMetaso", credential: keyed("metaso", "metasoApiKey", "https://metaso.cn/search-api/playground") },
  { value: "tavily", option: "settings.webSearchEngineTavily", credential: keyed("tavily", "tavilyApiKey", "https://app.tavily.com/home") },
  { value: "perplexity", option: "settings.webSearchEnginePerplexity", credential: keyed("perplexity", "perplexityApiKey", "https://www.perplexity.ai/settings/api") },
  { value: "exa", option: "settings.webSearchEngineExa", credential: keyed("exa", "exaApiKey", "https://dashboard.exa.ai/api-keys") },
  { value: "brave", option: "settings.webSearchEngineBrave", credential: keyed("brave", "braveApiKey", "https://api-dashboard.search.brave.com/app/keys") },
  { value: "ollama", option: "settings.webSearchEngineOllama", credential: keyed("ollama", "ollamaApiKey", "https://ollama.com/settings/keys") },
];

/** The engine shown for a setting; unset (or unknown) is bing. */
export function engineInfo(value: string | undefined): EngineInfo {
  return WEB_SEARCH_ENGINES.find((e) => e.value === value) ?? WEB_SEARCH_ENGINES[0];
}

export function isWebSearchEngine(value: string): value is WebSearchEngine {
  return WEB_SEARCH_ENGINES.some((e) => e.value === value);
}

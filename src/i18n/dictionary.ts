// The shape every dictionary shares, the key type derived from it, and the German-style fallback.
import type { en } from "./en";

type Shape<T> = { [K in keyof T]: T[K] extends string ? string : Shape<T[K]> };

/** A dictionary: the English nesting of groups and keys, with any text at the leaves. */
export type Dictionary = Shape<typeof en>;

export type DeepPartial<T> = { [K in keyof T]?: T[K] extends string ? string : DeepPartial<T[K]> };

type Paths<T, P extends string = ""> = {
  [K in keyof T & string]: T[K] extends string ? `${P}${K}` : Paths<T[K], `${P}${K}.`>;
}[keyof T & string];

/** A dotted path from the top of the English dictionary to one of its texts. */
export type TKey = Paths<typeof en>;

type Tree = { [key: string]: string | Tree };

/**
 * Every entry of `base`, group by group and subgroup by subgroup, replaced by the text
 * `overrides` gives for it. Entries `overrides` has but `base` lacks are dropped, so the
 * result always has exactly the reference key set.
 */
export function withFallback<D extends Dictionary>(base: D, overrides: DeepPartial<D>): D {
  return merge(base as unknown as Tree, overrides as unknown as Tree | undefined) as unknown as D;
}

function merge(base: Tree, overrides: Tree | undefined): Tree {
  const out: Tree = {};
  for (const [key, value] of Object.entries(base)) {
    const own = overrides && Object.hasOwn(overrides, key) ? overrides[key] : undefined;
    if (typeof value === "string") out[key] = typeof own === "string" ? own : value;
    else out[key] = merge(value, typeof own === "object" ? own : undefined);
  }
  return out;
}

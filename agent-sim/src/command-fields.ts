/** A command that cannot be carried out as sent; its text goes back to the tab as `$error`. */
export class CommandError extends Error {}

export type Fields = Record<string, unknown>;

export function text(c: Fields, field: string, opts: { nonEmpty?: boolean } = {}): string {
  const v = c[field];
  if (typeof v !== "string") throw new CommandError(`${field} must be text`);
  if (opts.nonEmpty && v.trim() === "") throw new CommandError(`${field} must not be empty`);
  return v;
}

export function optionalText(c: Fields, field: string): string | undefined {
  return c[field] === undefined ? undefined : text(c, field);
}

export function integer(c: Fields, field: string): number {
  const v = c[field];
  if (typeof v !== "number" || !Number.isInteger(v)) throw new CommandError(`${field} must be an integer`);
  return v;
}

export function bool(c: Fields, field: string): boolean {
  const v = c[field];
  if (typeof v !== "boolean") throw new CommandError(`${field} must be true or false`);
  return v;
}

export function oneOf<T extends string>(c: Fields, field: string, values: readonly T[]): T {
  const v = c[field];
  if (typeof v !== "string" || !(values as readonly string[]).includes(v))
    throw new CommandError(`${field} must be one of ${values.join(", ")}`);
  return v as T;
}

/** The `response` object of an approval answer, with `type` checked against `types`. */
export function verdict<T extends string>(c: Fields, types: readonly T[]): Fields & { type: T } {
  const r = c.response;
  if (typeof r !== "object" || r === null || Array.isArray(r)) throw new CommandError("response must be an object");
  oneOf(r as Fields, "type", types);
  return r as Fields & { type: T };
}

// Tools whose first word alone says too little ("npm" could be anything);
// their first two words make a prefix the user can sensibly always allow.
const TWO_WORD_TOOLS = new Set([
  "npm", "npx", "pnpm", "yarn", "bun", "git", "cargo", "go", "docker", "kubectl",
  "python", "python3", "deno", "pip", "pip3", "make", "rake", "bundle", "gem",
]);

/** The command prefix offered by "Always allow": `npm run build` → `npm run`, `ls -la` → `ls`. */
export function derivePrefix(command: string): string {
  const trimmed = command.trim();
  if (trimmed === "") return "";
  const tokens = trimmed.split(/\s+/);
  if (tokens.length > 1 && TWO_WORD_TOOLS.has(tokens[0])) return `${tokens[0]} ${tokens[1]}`;
  return tokens[0];
}

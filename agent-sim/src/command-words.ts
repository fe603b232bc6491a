/**
 * Splits a command line into words the way a POSIX shell quotes them, without running a
 * shell: blanks separate words, single quotes keep everything literally, double quotes keep
 * blanks and let a backslash escape `"`, `\`, `$` and `` ` ``, and a backslash outside quotes
 * escapes the next character. Nothing is expanded. Returns the problem as text when a quote
 * is left open.
 */
export function commandWords(line: string): string[] | string {
  const words: string[] = [];
  let word = "";
  let inWord = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i]!;
    if (c === "'") {
      const end = line.indexOf("'", i + 1);
      if (end < 0) return "a single quote is not closed";
      word += line.slice(i + 1, end);
      inWord = true;
      i = end;
    } else if (c === '"') {
      let j = i + 1;
      for (; j < line.length && line[j] !== '"'; j++) {
        if (line[j] === "\\" && j + 1 < line.length && '"\\$`'.includes(line[j + 1]!)) j++;
        word += line[j];
      }
      if (j >= line.length) return "a double quote is not closed";
      inWord = true;
      i = j;
    } else if (c === "\\") {
      if (i + 1 < line.length) word += line[++i];
      inWord = true;
    } else if (/\s/.test(c)) {
      if (inWord) words.push(word);
      word = "";
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push(word);
  return words;
}

// A test that passes on its retry is reported only as "(retry x1)": this
// prints what its failed attempt said, at the end of the run where a log's
// tail shows it, so a flaky test can be mended from the log.
import type { Reporter, TestCase } from "vitest/node";

export default class RetriedReporter implements Reporter {
  private readonly said: string[] = [];

  onTestCaseResult(test: TestCase): void {
    const { state, errors } = test.result();
    if (state !== "passed" || !errors?.length) return;
    this.said.push(`${test.module.moduleId.split("/").slice(-2).join("/")} > ${test.fullName}: the failed attempt said:`);
    for (const error of errors) {
      this.said.push(`  ${error.name ?? "Error"}: ${error.message}`);
      // The test's own frames say where it failed; the runner's say nothing.
      for (const frame of (error.stack ?? "").split("\n").filter((l) => l.includes("/e2e/")).slice(0, 4)) this.said.push(`    ${frame.trim()}`);
    }
  }

  onTestRunEnd(): void {
    if (this.said.length > 0) process.stdout.write(`\nPassed on a retry:\n${this.said.join("\n")}\n`);
  }
}

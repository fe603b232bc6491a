import { it } from "vitest";
import { launchApp, fixtureCli } from "./support";
it("timing", async () => {
  let t = Date.now();
  const app = await launchApp({ cli: fixtureCli("echo-agent.mjs") });
  console.log("launch ms", Date.now() - t);
  t = Date.now();
  await app.close();
  console.log("close ms", Date.now() - t);
});

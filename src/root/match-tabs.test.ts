import { describe, expect, it } from "vitest";
import { matchTabs, type TabAnnouncement, type TabMatch } from "./match-tabs";

const tab = (id: string, workspaceDir?: string): TabAnnouncement =>
  workspaceDir === undefined ? { id } : { id, workspaceDir };

describe("matchTabs", () => {
  it.each<[string, TabAnnouncement[], TabAnnouncement[], TabMatch]>([
    [
      "the same ids, in another order, pair up by id",
      [tab("t1", "/a"), tab("t2", "/b")],
      [tab("t2", "/b"), tab("t1", "/a")],
      { pairs: [{ openId: "t1", agentId: "t1" }, { openId: "t2", agentId: "t2" }], added: [], lost: [] },
    ],
    [
      "an id wins over a workspace that another open tab shares",
      [tab("t1", "/a"), tab("t2", "/a")],
      [tab("n1", "/a"), tab("t2", "/a")],
      { pairs: [{ openId: "t1", agentId: "n1" }, { openId: "t2", agentId: "t2" }], added: [], lost: [] },
    ],
    [
      "new ids are matched by workspace, in list order",
      [tab("t1", "/a"), tab("t2", "/a"), tab("t3", "/b")],
      [tab("n3", "/b"), tab("n1", "/a"), tab("n2", "/a")],
      {
        pairs: [
          { openId: "t1", agentId: "n1" },
          { openId: "t2", agentId: "n2" },
          { openId: "t3", agentId: "n3" },
        ],
        added: [],
        lost: [],
      },
    ],
    [
      "a tab the agent no longer has is lost; one it has beyond ours is added",
      [tab("t1", "/a"), tab("t2", "/b")],
      [tab("t1", "/a"), tab("t9", "/c")],
      { pairs: [{ openId: "t1", agentId: "t1" }], added: [tab("t9", "/c")], lost: ["t2"] },
    ],
    [
      "without a workspace only the id says it is the same tab",
      [tab("t1"), tab("t2")],
      [tab("n1"), tab("t2")],
      { pairs: [{ openId: "t2", agentId: "t2" }], added: [tab("n1")], lost: ["t1"] },
    ],
    [
      "nothing announced loses every tab",
      [tab("t1", "/a")],
      [],
      { pairs: [], added: [], lost: ["t1"] },
    ],
  ])("%s", (_name, open, announced, expected) => {
    expect(matchTabs(open, announced)).toEqual(expected);
  });
});

import { act, fireEvent, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLang } from "../../i18n";
import { mountComposer, WORKSPACE } from "../../test-support/composer-harness";

beforeAll(() => setLang("en"));
let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  delete document.body.dataset.dragOver;
});

function clipboard(items: { type: string; file?: File; text?: string }[]) {
  return {
    items: items.map(({ type, file }) => ({ kind: file ? "file" : "string", type, getAsFile: () => file ?? null })),
    getData: (type: string) => items.find((i) => i.type === type)?.text ?? "",
    types: items.map((i) => i.type),
  };
}

const picked = (m: ReturnType<typeof mountComposer>) => m.sentOf("mention_picked").map((c) => c.path);

describe("pasting", () => {
  it("an image is saved by the host and mentioned by the saved path", async () => {
    const m = mountComposer();
    fireEvent.change(m.input(), { target: { value: "what is this " } });
    const png = new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], "shot.png", { type: "image/png" });
    const notPrevented = fireEvent.paste(m.input(), { clipboardData: clipboard([{ type: "text/plain", text: "x" }, { type: "image/png", file: png }]) });
    expect(notPrevented).toBe(false);
    await vi.waitFor(() => expect(m.input().value).toBe("what is this @/tmp/veldrane-pasted-images/paste-1.png "));
    const [bytes, extension] = m.platform.saveClipboardImage.mock.calls[0];
    expect(Array.from(bytes as Uint8Array)).toEqual([0x89, 0x50, 0x4e, 0x47]);
    expect(extension).toBe("png");
    expect(picked(m)).toEqual(["/tmp/veldrane-pasted-images/paste-1.png"]);
    expect(document.activeElement).toBe(m.input());
  });

  it("plain text pastes normally and never calls the host", () => {
    const m = mountComposer();
    const notPrevented = fireEvent.paste(m.input(), { clipboardData: clipboard([{ type: "text/plain", text: "hi" }]) });
    expect(notPrevented).toBe(true);
    expect(m.platform.saveClipboardImage).not.toHaveBeenCalled();
  });

  it("a failed save is logged and leaves the draft and chips as they were; text typed meanwhile is kept", async () => {
    const m = mountComposer();
    let fail!: (e: unknown) => void;
    m.platform.saveClipboardImage.mockImplementationOnce(() => new Promise((_, reject) => (fail = reject)));
    const gif = new File([new Uint8Array([1])], "a.gif", { type: "image/gif" });
    fireEvent.paste(m.input(), { clipboardData: clipboard([{ type: "image/gif", file: gif }]) });
    await vi.waitFor(() => expect(m.platform.saveClipboardImage).toHaveBeenCalled());
    fireEvent.change(m.input(), { target: { value: "typed meanwhile" } });
    await act(async () => fail("disk full"));
    expect(m.input().value).toBe("typed meanwhile");
    expect(screen.queryByTestId("composer-chips")).toBeNull();
    expect(consoleError).toHaveBeenCalledWith("clipboard image paste failed", "disk full");
  });
});

describe("the file pickers", () => {
  it("the paperclip mentions a file relative to the workspace, after the text typed meanwhile", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    let answer!: (path: string) => void;
    m.platform.pickFile.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    await user.click(screen.getByTestId("composer-attach-file"));
    expect(m.platform.pickFile).toHaveBeenCalledWith({ defaultPath: WORKSPACE, filters: undefined });
    await user.type(m.input(), "fix   ");
    await act(async () => answer(`${WORKSPACE}/src/main.ts`));
    expect(m.input().value).toBe("fix @src/main.ts ");
    expect(picked(m)).toEqual(["src/main.ts"]);
    expect(document.querySelector(".composer-chip__label")?.textContent).toBe("src/main.ts");
  });

  it("the image button offers only images; a cancelled dialog changes nothing", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    await user.click(screen.getByTestId("composer-attach-image"));
    expect(m.platform.pickFile).toHaveBeenCalledWith({
      defaultPath: WORKSPACE,
      filters: [{ name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "webp", "svg"] }],
    });
    await act(async () => {});
    expect(m.input().value).toBe("");
    expect(picked(m)).toEqual([]);
  });

  it("a failing dialog is logged and nothing else happens", async () => {
    const user = userEvent.setup();
    const m = mountComposer();
    m.platform.pickFile.mockRejectedValueOnce("no portal");
    await user.click(screen.getByTestId("composer-attach-file"));
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalledWith("attach failed", "no portal"));
    expect(m.input().value).toBe("");
  });
});

describe("files dropped on the window", () => {
  it("shows the veil while dragging and mentions the dropped files relative to the workspace, without chips", async () => {
    const m = mountComposer();
    await vi.waitFor(() => expect(m.platform.drags).not.toBeNull());
    fireEvent.change(m.input(), { target: { value: "compare  " } });
    act(() => m.platform.drags!.enter());
    expect(document.body.dataset.dragOver).toBe("1");
    act(() => m.platform.drags!.leave());
    expect(document.body.dataset.dragOver).toBeUndefined();
    act(() => m.platform.drags!.enter());
    act(() => m.platform.drags!.drop([WORKSPACE, `${WORKSPACE}/src/a.ts`, "/etc/hosts"]));
    expect(document.body.dataset.dragOver).toBeUndefined();
    expect(m.input().value).toBe("compare @. @src/a.ts @/etc/hosts ");
    expect(picked(m)).toEqual([".", "src/a.ts", "/etc/hosts"]);
    expect(screen.queryByTestId("composer-chips")).toBeNull();
    expect(document.activeElement).toBe(m.input());
  });

  it("a drop without paths only hides the veil", async () => {
    const m = mountComposer();
    await vi.waitFor(() => expect(m.platform.drags).not.toBeNull());
    act(() => m.platform.drags!.enter());
    act(() => m.platform.drags!.drop([]));
    expect(document.body.dataset.dragOver).toBeUndefined();
    expect(m.input().value).toBe("");
    expect(picked(m)).toEqual([]);
  });

  it("a tab that is not the active one does not listen", async () => {
    const m = mountComposer({ focused: false });
    await act(async () => {});
    expect(m.platform.drags).toBeNull();
  });
});

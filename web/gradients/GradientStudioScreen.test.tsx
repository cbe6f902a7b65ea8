// @vitest-environment jsdom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useStudio } from "@/store";
import type { Gradient } from "@/store/types";
import { saveTextExport } from "@/palettes/fileSaver";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { GradientStudioScreen } from "./GradientStudioScreen";

vi.mock("@/palettes/fileSaver", () => ({
  savedMessage: (answer: string, saved = "Saved to") => `${saved} ${answer}`,
  saveTextExport: vi.fn(),
}));

const save = vi.mocked(saveTextExport);
const studio = () => useStudio.getState();

beforeEach(async () => {
  await resetStudio();
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
  save.mockResolvedValue(null);
});

afterEach(() => vi.resetAllMocks());

function gradient(name: string, stops: [hex: string, position: number][], patch: Partial<Gradient> = {}): Gradient {
  const id = `grad_${name.replace(/\W/g, "")}`;
  return {
    id,
    name,
    type: "linear",
    angle: 135,
    stops: stops.map(([hex, position], i) => ({ id: `${id}_stop${i}`, hex, position })),
    createdAt: 1,
    ...patch,
  };
}

const twoStops: [string, number][] = [
  ["#112233", 0],
  ["#445566", 100],
];

/** Puts the gradients into the workspace, first listed first, and shows the screen. */
function show(...gradients: Gradient[]) {
  act(() => useStudio.setState({ gradients }));
  return render(<GradientStudioScreen />);
}

const byId = (id: string) => studio().gradients.find((g) => g.id === id)!;
const editedName = () => (screen.getByTestId("gradient-name") as HTMLInputElement).value;
const listNames = () => screen.getAllByTestId("gradient-list-item").map((b) => b.textContent);
const activeItem = () =>
  screen.getAllByTestId("gradient-list-item").find((b) => b.dataset.active === "true")!;
const css = () => screen.getByTestId("gradient-css").textContent;
const rows = () => screen.getAllByTestId("gradient-stop-row");
const row = (n: number) => rows()[n - 1]!;
const hexField = (n: number) => within(row(n)).getByTestId("gradient-stop-hex") as HTMLInputElement;
const addStop = () => screen.getByTestId("gradient-add-stop") as HTMLButtonElement;
const angleThumb = () => within(screen.getByTestId("gradient-angle")).getByRole("slider");
const click = (testId: string) => fireEvent.click(screen.getByTestId(testId));

/** Opens a select by keyboard, as jsdom has no layout for pointer opening, and picks an item. */
function choose(trigger: HTMLElement, label: string) {
  fireEvent.keyDown(trigger, { key: "Enter" });
  fireEvent.click(screen.getByRole("option", { name: label }));
}

describe("the empty state", () => {
  it("invites the first gradient", () => {
    show();
    const empty = screen.getByTestId("gradient-empty");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Gradient Studio");
    expect(screen.getByText("Design linear, radial, and conic gradients with full control.")).toBeTruthy();
    expect(empty.textContent).toContain("No gradients yet");
    expect(empty.textContent).toContain("Create your first gradient to get started.");
    expect(screen.queryByTestId("gradient-editor")).toBeNull();
  });

  it.each(["gradient-new", "gradient-empty-new"])("%s creates a gradient and edits it", (testId) => {
    show();
    click(testId);
    expect(studio().gradients).toHaveLength(1);
    expect(editedName()).toBe("New Gradient");
    expect(rows().map((r) => within(r).getByRole("slider").getAttribute("aria-valuenow"))).toEqual([
      "0",
      "100",
    ]);
    expect(screen.getByText("Linear, radial, and conic gradients with multi-stop control.")).toBeTruthy();
  });
});

describe("choosing the gradient to edit", () => {
  const a = gradient("Alpha", twoStops);
  const b = gradient("Beta", twoStops, { type: "radial" });
  const c = gradient("Gamma", twoStops);

  it("starts on the first of the list and lists every gradient with its type", () => {
    show(a, b);
    expect(editedName()).toBe("Alpha");
    expect(listNames()).toEqual(["AlphaLinear", "BetaRadial"]);
    expect(activeItem().dataset.gradientId).toBe(a.id);
  });

  it("edits the gradient clicked in the list", () => {
    show(a, b);
    fireEvent.click(screen.getAllByTestId("gradient-list-item")[1]!);
    expect(editedName()).toBe("Beta");
    expect(activeItem().dataset.gradientId).toBe(b.id);
  });

  it("starts on the first again on the next visit", () => {
    const first = show(a, b);
    fireEvent.click(screen.getAllByTestId("gradient-list-item")[1]!);
    first.unmount();
    render(<GradientStudioScreen />);
    expect(editedName()).toBe("Alpha");
  });

  it("selects a new gradient, which goes first", () => {
    show(a, b);
    click("gradient-new");
    expect(editedName()).toBe("New Gradient");
    expect(studio().gradients[0]!.name).toBe("New Gradient");
  });

  it("keeps the source selected after a duplicate, the copy first in the list", () => {
    show(a, b);
    fireEvent.click(screen.getAllByTestId("gradient-list-item")[1]!);
    click("gradient-duplicate");
    expect(studio().gradients.map((g) => g.name)).toEqual(["Beta (copy)", "Alpha", "Beta"]);
    expect(editedName()).toBe("Beta");
    expect(activeItem().dataset.gradientId).toBe(b.id);
  });

  it("keeps the source selected when it was shown as the first after a delete", () => {
    show(c, a, b);
    click("gradient-delete");
    click("gradient-duplicate");
    expect(studio().gradients.map((g) => g.name)).toEqual(["Alpha (copy)", "Alpha", "Beta"]);
    expect(editedName()).toBe("Alpha");
  });

  it("shows the newest gradient after deleting the edited one, and the empty state after the last", () => {
    show(a, b, c);
    fireEvent.click(screen.getAllByTestId("gradient-list-item")[2]!);
    click("gradient-delete");
    expect(studio().gradients.map((g) => g.id)).toEqual([a.id, b.id]);
    expect(editedName()).toBe("Alpha");
    click("gradient-delete");
    expect(editedName()).toBe("Beta");
    click("gradient-delete");
    expect(studio().gradients).toEqual([]);
    expect(screen.getByTestId("gradient-empty")).toBeTruthy();
  });

  it("renames the edited gradient as the user types", () => {
    show(a, b);
    fireEvent.change(screen.getByTestId("gradient-name"), { target: { value: "Dawn" } });
    expect(byId(a.id).name).toBe("Dawn");
    expect(byId(b.id).name).toBe("Beta");
  });
});

describe("stops", () => {
  it("adds the third stop at 50, the fourth at 25, the fifth at 38", () => {
    show(gradient("G", twoStops));
    for (let i = 0; i < 3; i++) fireEvent.click(addStop());
    expect(byId("grad_G").stops.map((s) => s.position)).toEqual([0, 100, 50, 25, 38]);
    expect(screen.getByText("Stops (5)")).toBeTruthy();
    expect(rows()).toHaveLength(5);
  });

  it.each([
    [9, false],
    [10, true],
  ])("with %i stops, Add stop disabled is %s", (count, disabled) => {
    const stops = Array.from({ length: count }, (_, i): [string, number] => ["#123456", i * 10]);
    show(gradient("G", stops));
    expect(addStop().disabled).toBe(disabled);
  });

  it.each([
    [2, true],
    [3, false],
  ])("with %i stops, every remove button disabled is %s", (count, disabled) => {
    const stops = Array.from({ length: count }, (_, i): [string, number] => ["#123456", i * 40]);
    show(gradient("G", stops));
    const removes = screen.getAllByTestId("gradient-stop-remove") as HTMLButtonElement[];
    expect(removes.map((r) => r.disabled)).toEqual(Array(count).fill(disabled));
  });

  it("removes the stop of its row", () => {
    show(gradient("G", [...twoStops, ["#778899", 50]]));
    fireEvent.click(within(row(2)).getByTestId("gradient-stop-remove"));
    expect(byId("grad_G").stops.map((s) => s.hex)).toEqual(["#112233", "#778899"]);
  });

  it("lists stops as stored while the CSS orders them by position, ties in stored order", () => {
    show(gradient("G", [["#aa0000", 100], ["#00bb00", 30], ["#0000cc", 0], ["#dddddd", 30]]));
    expect(rows().map((_, i) => hexField(i + 1).value)).toEqual(["#aa0000", "#00bb00", "#0000cc", "#dddddd"]);
    expect(css()).toBe(
      "background: linear-gradient(135deg, #0000cc 0%, #00bb00 30%, #dddddd 30%, #aa0000 100%);",
    );
    expect(screen.getAllByTestId("gradient-stop-marker").map((m) => m.title)).toEqual([
      "#aa0000 @ 100%",
      "#00bb00 @ 30%",
      "#0000cc @ 0%",
      "#dddddd @ 30%",
    ]);
  });

  it.each([
    ["#ab", "#ab"],
    ["ab", "#ab"],
    ["#ABCDEF", "#ABCDEF"],
    ["#", "#"],
    ["#11223g", "#112233"],
    ["#1122334", "#112233"],
  ])("typing %j into a hex field stores %j", (typed, stored) => {
    show(gradient("G", twoStops));
    fireEvent.change(hexField(1), { target: { value: typed } });
    expect(byId("grad_G").stops[0]!.hex).toBe(stored);
    expect(hexField(1).value).toBe(stored);
  });

  it("writes an incomplete hex into the CSS as it stands", () => {
    show(gradient("G", twoStops));
    fireEvent.change(hexField(2), { target: { value: "#ab" } });
    expect(css()).toBe("background: linear-gradient(135deg, #112233 0%, #ab 100%);");
  });

  it("takes the native color input's value", () => {
    show(gradient("G", twoStops));
    fireEvent.click(within(row(2)).getByTestId("gradient-stop-swatch"));
    const input = screen.getByTestId("gradient-stop-color") as HTMLInputElement;
    expect(input.value).toBe("#445566");
    fireEvent.change(input, { target: { value: "#a1b2c3" } });
    expect(byId("grad_G").stops[1]!.hex).toBe("#a1b2c3");
  });

  it("moves a stop with its position slider", () => {
    show(gradient("G", twoStops));
    const thumb = within(row(1)).getByRole("slider");
    thumb.focus();
    fireEvent.keyDown(thumb, { key: "ArrowRight" });
    expect(byId("grad_G").stops[0]!.position).toBe(1);
    expect(row(1).textContent).toContain("1%");
  });
});

describe("type and angle", () => {
  it("disables the angle for radial and shows the kept angle again for linear", () => {
    show(gradient("G", twoStops, { angle: 45 }));
    choose(screen.getByTestId("gradient-type"), "Radial");
    expect(byId("grad_G")).toMatchObject({ type: "radial", angle: 45 });
    expect(angleThumb().hasAttribute("data-disabled")).toBe(true);
    expect(css()).toBe("background: radial-gradient(circle, #112233 0%, #445566 100%);");

    choose(screen.getByTestId("gradient-type"), "Linear");
    expect(angleThumb().hasAttribute("data-disabled")).toBe(false);
    expect(screen.getByTestId("gradient-angle-value").textContent).toBe("45°");
    expect(css()).toBe("background: linear-gradient(45deg, #112233 0%, #445566 100%);");
  });

  it("accepts an angle of 360 and uses it for a conic gradient", () => {
    show(gradient("G", twoStops));
    choose(screen.getByTestId("gradient-type"), "Conic");
    angleThumb().focus();
    fireEvent.keyDown(angleThumb(), { key: "End" });
    expect(byId("grad_G").angle).toBe(360);
    expect(css()).toBe("background: conic-gradient(from 360deg, #112233 0%, #445566 100%);");
  });
});

describe("presets", () => {
  it.each([
    [
      "Royal",
      "conic",
      [0, 33, 67, 100],
      "conic-gradient(from 0deg, #7c3aed 0%, #ec4899 33%, #f59e0b 67%, #7c3aed 100%)",
    ],
    ["Cherry", "radial", [0, 100], "radial-gradient(circle, #eb3349 0%, #f45c43 100%)"],
  ])("%s replaces type, angle and stops and keeps the name", (name, type, positions, value) => {
    const source = gradient("Mine", [...twoStops, ["#778899", 40]], { angle: 77 });
    show(source);
    fireEvent.click(screen.getAllByTestId("gradient-preset").find((p) => p.dataset.presetName === name)!);
    const applied = byId(source.id);
    expect(applied).toMatchObject({ id: source.id, name: "Mine", createdAt: 1, type, angle: 0 });
    expect(applied.stops.map((s) => s.position)).toEqual(positions);
    expect(css()).toBe(`background: ${value};`);
  });

  it("offers the nine presets in order", () => {
    show(gradient("G", twoStops));
    expect(screen.getAllByTestId("gradient-preset").map((p) => p.textContent)).toEqual([
      "Sunset",
      "Ocean",
      "Purple Haze",
      "Aurora",
      "Mango",
      "Mojito",
      "Cherry",
      "Steel",
      "Royal",
    ]);
  });
});

describe("export", () => {
  async function exportCss() {
    await act(async () => click("gradient-export"));
  }

  it("saves the gradient's CSS file under its name", async () => {
    show(gradient("My Cool Gradient", twoStops));
    await exportCss();
    expect(save).toHaveBeenCalledWith(
      "my-cool-gradient.css",
      ":root {\n  --gradient: linear-gradient(135deg, #112233 0%, #445566 100%);\n}",
      "text/css",
    );
  });

  it.each([
    ["a path", "/home/u/Documents/Pigmora/my.css", "Saved to /home/u/Documents/Pigmora/my.css"],
    ["a download name", "my.css", "Downloaded my.css"],
    ["nothing (dialog cancelled)", null, null],
  ])("tells the user when the saver answers %s", async (_case, answer, text) => {
    save.mockResolvedValue(answer);
    show(gradient("My", twoStops));
    await exportCss();
    if (text === null) expect(notify.success).not.toHaveBeenCalled();
    else expect(notify.success).toHaveBeenCalledWith(text);
  });

  it("reports a failed save", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    save.mockRejectedValue(new Error("disk full"));
    show(gradient("My", twoStops));
    await exportCss();
    expect(notify.error).toHaveBeenCalledWith("Export failed");
    expect(notify.success).not.toHaveBeenCalled();
  });

  it("names the file of a gradient without a name", async () => {
    show(gradient("", twoStops));
    await exportCss();
    expect(save.mock.calls[0]![0]).toBe("gradient.css");
  });
});

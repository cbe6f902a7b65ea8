// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { setClock, setRandomSource } from "@/color/random";
import { useStudio } from "@/store";
import type { Palette, Project, StudioState } from "@/store/types";
import { notify } from "@/shell/ui";
import { resetStudio } from "@/shell/test-support";
import { makeBrandKit, makePalette } from "@/palettes/testing";
import * as fields from "./projectFields";
import { ProjectsScreen } from "./ProjectsScreen";

// Each project row asks once per drawing whether its project has a client:
// the projects asked about tell which rows were drawn.
vi.mock("./projectFields", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./projectFields")>();
  return { ...actual, hasClient: vi.fn(actual.hasClient), palettesOfProject: vi.fn(actual.palettesOfProject) };
});

const MINUTE = 60_000;
const base = Date.UTC(2026, 6, 15, 12, 0, 0);
const studio = () => useStudio.getState();

beforeEach(async () => {
  await resetStudio();
  setClock(() => base);
  vi.spyOn(notify, "success").mockImplementation(() => {});
  vi.spyOn(notify, "error").mockImplementation(() => {});
});

afterEach(() => {
  setClock(null);
  setRandomSource(null);
  vi.restoreAllMocks();
});

function project(name: string, patch: Partial<Project> = {}): Project {
  return {
    id: `prj_${name.replace(/\W/g, "")}`,
    name,
    color: "#336699",
    createdAt: base - 5 * MINUTE,
    updatedAt: base - 5 * MINUTE,
    ...patch,
  };
}

function palette(name: string, projectId: string | null, colors = ["#112233", "#445566"]): Palette {
  return { ...makePalette(name, colors, "triadic"), id: `pal_${name.replace(/\W/g, "")}`, projectId };
}

function show(projects: Project[] = [], extra: Partial<StudioState> = {}) {
  act(() => useStudio.setState({ ...extra, projects }));
  return render(<ProjectsScreen />);
}

const rows = () => screen.queryAllByTestId("project-row");
const row = (name: string) =>
  rows().find((r) => within(r).getByTestId("project-row-name").textContent === name)!;
const rowMeta = (name: string) => within(row(name)).getByTestId("project-row-meta").textContent;
const details = () => screen.queryByTestId("project-details");
const byTestId = (id: string) => screen.getByTestId(id) as HTMLInputElement;
const stored = (name: string) => studio().projects.find((p) => p.name === name);

function select(name: string) {
  fireEvent.click(row(name));
  expect(details()).not.toBeNull();
}

function openDialog() {
  fireEvent.click(screen.getByTestId("projects-new"));
  return screen.getByTestId("new-project-dialog");
}

function typeInDialog(name: string, client = "") {
  fireEvent.change(byTestId("new-project-name"), { target: { value: name } });
  fireEvent.change(byTestId("new-project-client"), { target: { value: client } });
}

const dialogClosed = () => waitFor(() => expect(screen.queryByTestId("new-project-dialog")).toBeNull());

describe("the project list", () => {
  it("shows the empty card without projects, whose button opens the dialog", () => {
    show();
    const empty = screen.getByTestId("projects-empty");
    expect(empty.textContent).toContain("No projects yet");
    expect(empty.textContent).toContain("Group palettes and brand kits by client or campaign.");
    expect(screen.queryByTestId("project-list")).toBeNull();
    fireEvent.click(within(empty).getByTestId("projects-empty-new"));
    expect(screen.getByTestId("new-project-dialog")).toBeTruthy();
  });

  it("lists projects in the store's order with client and relative time", () => {
    show([
      project("Acme Rebrand", { client: "Acme Corp" }),
      project("Side thing", { createdAt: base - 3 * 60 * MINUTE }),
      project("Spaces", { client: "   " }),
    ]);
    expect(rows().map((r) => within(r).getByTestId("project-row-name").textContent)).toEqual([
      "Acme Rebrand",
      "Side thing",
      "Spaces",
    ]);
    expect(rowMeta("Acme Rebrand")).toBe("Acme Corp · 5 minutes ago");
    expect(rowMeta("Side thing")).toBe("about 3 hours ago");
    expect(rowMeta("Spaces")).toBe("5 minutes ago");
    expect(within(row("Acme Rebrand")).getByTestId("project-row-tile").style.backgroundColor).toBe(
      "rgb(51, 102, 153)",
    );
  });

  it("asks for a selection until a row is clicked, then marks that row", () => {
    show([project("One"), project("Two")]);
    expect(screen.getByTestId("projects-no-selection").textContent).toBe(
      "Select a projectChoose a project from the list to view its details.",
    );
    select("Two");
    expect(screen.queryByTestId("projects-no-selection")).toBeNull();
    expect(rows().map((r) => r.getAttribute("aria-pressed"))).toEqual(["false", "true"]);
    expect(byTestId("project-name-input").value).toBe("Two");
  });

  it("starts again without a selection when the screen is shown anew", () => {
    const first = show([project("One")]);
    select("One");
    first.unmount();
    render(<ProjectsScreen />);
    expect(details()).toBeNull();
    expect(screen.getByTestId("projects-no-selection")).toBeTruthy();
  });
});

describe("the New Project dialog", () => {
  it("opens with the name field focused", async () => {
    show();
    openDialog();
    await waitFor(() => expect(document.activeElement).toBe(byTestId("new-project-name")));
  });

  it.each([
    ["empty", ""],
    ["blank", "   "],
  ])("refuses an %s name and stays open", (_case, name) => {
    show();
    openDialog();
    typeInDialog(name, "Acme");
    fireEvent.click(screen.getByTestId("new-project-create"));
    expect(notify.error).toHaveBeenCalledWith("Project name is required");
    expect(studio().projects).toEqual([]);
    expect(screen.getByTestId("new-project-dialog")).toBeTruthy();
  });

  it("creates a trimmed project, selects it and starts the next one empty", async () => {
    setRandomSource(() => 0.5);
    show([project("Older")]);
    openDialog();
    const color = byTestId("new-project-color-text").value;
    typeInDialog("  Acme Rebrand  ", "  Acme Corp ");
    setRandomSource(() => 0.25);
    fireEvent.click(screen.getByTestId("new-project-create"));

    const created = studio().projects[0]!;
    expect(created).toMatchObject({ name: "Acme Rebrand", client: "Acme Corp", color, createdAt: base });
    expect(notify.success).toHaveBeenCalledWith('Project "Acme Rebrand" created');
    await dialogClosed();
    expect(byTestId("project-name-input").value).toBe("Acme Rebrand");
    expect(rows()[0]!.getAttribute("aria-pressed")).toBe("true");

    openDialog();
    expect(byTestId("new-project-name").value).toBe("");
    expect(byTestId("new-project-client").value).toBe("");
    expect(byTestId("new-project-color-text").value).not.toBe(color);
  });

  it("creates a project without client when the client is blank", async () => {
    show();
    openDialog();
    typeInDialog("Solo", "   ");
    fireEvent.submit(byTestId("new-project-name"));
    expect(stored("Solo")).not.toHaveProperty("client");
    await dialogClosed();
    expect(rowMeta("Solo")).toBe("less than a minute ago");
  });

  it.each([
    ["12", "#12"],
    ["#A1b2C3", "#A1b2C3"],
    ["#1234567", "#abcdef"],
    ["abcdefa", "#abcdef"],
    ["#12x", "#abcdef"],
    ["rgb", "#abcdef"],
  ])("takes the typed color %j as %j", (typed, kept) => {
    show();
    openDialog();
    const field = byTestId("new-project-color-text");
    fireEvent.change(field, { target: { value: "#abcdef" } });
    fireEvent.change(field, { target: { value: typed } });
    expect(field.value).toBe(kept);
  });

  it("creates with a partly typed color as typed, which paints no tile", async () => {
    show();
    openDialog();
    typeInDialog("Partial");
    fireEvent.change(byTestId("new-project-color-text"), { target: { value: "12" } });
    fireEvent.click(screen.getByTestId("new-project-create"));
    expect(stored("Partial")!.color).toBe("#12");
    await dialogClosed();
    expect(within(row("Partial")).getByTestId("project-row-tile").style.backgroundColor).toBe("");
    expect(screen.getByTestId("project-details-tile").style.backgroundColor).toBe("");
  });

  it("replaces the color from the chooser and from the random button", () => {
    show();
    openDialog();
    fireEvent.click(screen.getByTestId("new-project-color-swatch"));
    fireEvent.change(screen.getByTestId("new-project-color-chooser"), { target: { value: "#ff8800" } });
    expect(byTestId("new-project-color-text").value).toBe("#ff8800");

    setRandomSource(() => 0);
    fireEvent.click(screen.getByTestId("new-project-color-random"));
    // Hue 0, saturation 55 %, lightness 42 %.
    expect(byTestId("new-project-color-text").value).toBe("#a63030");
  });

  it.each([
    ["Cancel", () => fireEvent.click(screen.getByTestId("new-project-cancel"))],
    ["Escape", () => fireEvent.keyDown(screen.getByTestId("new-project-dialog"), { key: "Escape" })],
  ])("keeps the typed values after closing with %s", async (_how, close) => {
    show();
    openDialog();
    typeInDialog("Draft", "Someone");
    fireEvent.change(byTestId("new-project-color-text"), { target: { value: "#123" } });
    close();
    await dialogClosed();
    expect(studio().projects).toEqual([]);
    openDialog();
    expect(byTestId("new-project-name").value).toBe("Draft");
    expect(byTestId("new-project-client").value).toBe("Someone");
    expect(byTestId("new-project-color-text").value).toBe("#123");
  });
});

describe("the project details", () => {
  it.each([
    ["project-name-input", "name", "Renamed"],
    ["project-client-input", "client", "New client"],
    ["project-notes", "notes", "Brief: warm tones"],
  ] as const)("writes every change of %s to the store at once", (testId, field, value) => {
    show([project("Edit me", { client: "Old" })]);
    select("Edit me");
    setClock(() => base + MINUTE);
    fireEvent.change(byTestId(testId), { target: { value } });
    expect(studio().projects[0]).toMatchObject({ [field]: value, updatedAt: base + MINUTE });
  });

  it("shows the placeholders of an empty client and notes", () => {
    show([project("Bare")]);
    select("Bare");
    expect(byTestId("project-client-input").placeholder).toBe("Client name");
    expect(byTestId("project-notes").placeholder).toBe("Project brief, brand guidelines, links…");
  });

  it("allows an empty name, which the list shows empty", () => {
    show([project("Named")]);
    select("Named");
    fireEvent.change(byTestId("project-name-input"), { target: { value: "" } });
    expect(studio().projects[0]!.name).toBe("");
    expect(within(rows()[0]!).getByTestId("project-row-name").textContent).toBe("");
  });

  it("deletes at once, clears the selection and unlinks the project's palettes", () => {
    const kit = makeBrandKit({ projectId: "prj_Gone" });
    show([project("Gone"), project("Stays")], {
      palettes: [palette("Linked", "prj_Gone")],
      brandKits: [kit],
    });
    select("Gone");
    fireEvent.click(screen.getByTestId("project-delete"));
    expect(studio().projects.map((p) => p.name)).toEqual(["Stays"]);
    expect(studio().palettes[0]!.projectId).toBeNull();
    expect(studio().brandKits[0]!.projectId).toBe("prj_Gone");
    expect(details()).toBeNull();
    expect(screen.getByTestId("projects-no-selection")).toBeTruthy();
  });

  it("counts the project's own palettes and brand kits and never gradients", () => {
    show([project("Mine"), project("Other")], {
      palettes: [palette("A", "prj_Mine"), palette("B", "prj_Other"), palette("C", "prj_Mine"), palette("D", null)],
      brandKits: [makeBrandKit({ id: "kit_1", projectId: "prj_Mine" }), makeBrandKit({ id: "kit_2" })],
    });
    select("Mine");
    expect(screen.getByTestId("project-count-palettes").textContent).toBe("2");
    expect(screen.getByTestId("project-count-brand-kits").textContent).toBe("1");
    expect(screen.getByTestId("project-count-gradients").textContent).toBe("0");
  });

  it("lists the project's palettes with their first six colors, name and type", () => {
    const colors = ["#000001", "#000002", "#000003", "#000004", "#000005", "#000006", "#000007"];
    show([project("Mine")], { palettes: [palette("Seven", "prj_Mine", colors), palette("Elsewhere", null)] });
    select("Mine");
    const list = screen.getAllByTestId("project-palette-row");
    expect(list).toHaveLength(1);
    const strip = within(list[0]!).getByTestId("project-palette-strip");
    expect([...strip.children].map((c) => (c as HTMLElement).dataset.hex)).toEqual(colors.slice(0, 6));
    expect(list[0]!.textContent).toBe("Seventriadic");
    fireEvent.click(list[0]!);
    expect(studio().activeModule).toBe("palettes");
  });

  it("hides the palettes section while the project has none", () => {
    show([project("Empty")]);
    select("Empty");
    expect(screen.queryByTestId("project-palettes")).toBeNull();
  });
});

describe("adding to a project", () => {
  it("adds a five-color analogous palette that the project counts on return", () => {
    const view = show([project("Mine")]);
    select("Mine");
    fireEvent.click(screen.getByTestId("project-add-palette"));
    expect(studio().activeModule).toBe("palettes");
    const added = studio().palettes[0]!;
    expect(added).toMatchObject({ type: "analogous", projectId: "prj_Mine", name: "Palette 1" });
    expect(added.colors).toHaveLength(5);

    view.unmount();
    render(<ProjectsScreen />);
    select("Mine");
    expect(screen.getByTestId("project-count-palettes").textContent).toBe("1");
  });

  it("adds a brand kit inside the project and opens the brand builder", () => {
    show([project("Mine")]);
    select("Mine");
    fireEvent.click(screen.getByTestId("project-add-brand-kit"));
    expect(studio().brandKits[0]).toMatchObject({ name: "New Brand Kit", projectId: "prj_Mine" });
    expect(studio().activeModule).toBe("brand");
  });

  it("adds an unlinked gradient first, makes the project active and still counts 0", () => {
    const view = show([project("Mine")], {
      gradients: [{ id: "grad_old", name: "Old", type: "linear", angle: 0, stops: [], createdAt: 0 }],
    });
    select("Mine");
    fireEvent.click(screen.getByTestId("project-add-gradient"));
    expect(studio().gradients.map((g) => g.name)).toEqual(["New Gradient", "Old"]);
    expect(studio().gradients[0]).not.toHaveProperty("projectId");
    expect(studio().activeModule).toBe("gradient");
    expect(studio().activeProjectId).toBe("prj_Mine");

    view.unmount();
    render(<ProjectsScreen />);
    select("Mine");
    expect(screen.getByTestId("project-count-gradients").textContent).toBe("0");
  });
});

describe("a long list", () => {
  it("draws again only the edited project's row, not the other rows or its palettes, per keystroke", () => {
    const projects = Array.from({ length: 300 }, (_, i) => project(`Client ${i + 1}`));
    const palettes = Array.from({ length: 500 }, (_, i) => palette(`Work ${i + 1}`, "prj_Client7"));
    show(projects, { palettes });
    select("Client 7");
    expect(screen.getAllByTestId("project-palette-row")).toHaveLength(500);

    vi.mocked(fields.hasClient).mockClear();
    vi.mocked(fields.palettesOfProject).mockClear();
    for (const name of ["Client 7!", "Client 7!!"]) fireEvent.change(byTestId("project-name-input"), { target: { value: name } });
    expect(stored("Client 7!!")).toBeDefined();
    expect(vi.mocked(fields.hasClient).mock.calls.map(([p]) => p.name)).toEqual(["Client 7!", "Client 7!!"]);
    // Its palettes are not looked up again among all of them.
    expect(fields.palettesOfProject).not.toHaveBeenCalled();
  });
});

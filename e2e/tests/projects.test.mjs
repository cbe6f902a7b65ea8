// Projects in the real app: the "New Project" dialog (refusal, kept values,
// trimmed fields), details edited in place, palettes, brand kits and
// gradients added from a project, and the delete that unlinks its palettes.
// Results are read back from the stored workspace.
import { test } from "node:test";
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import {
  clickOn,
  clickUntil,
  countOf,
  appPerTest,
  markToasts,
  nextToast,
  openModule,
  pasteInto,
  textsOf,
  typeInto,
  waitFor,
  waitForStored,
} from "../harness.mjs";

let app;
const keeper = appPerTest({ tidy: true }, (live) => (app = live));

const $ = (css) => app.driver.findElement(By.css(css));
const open = () => openModule(app, "projects", "[data-testid=projects-screen] :is([data-testid=project-list], [data-testid=projects-empty])");
const value = (css) => $(css).then((e) => e.getAttribute("value"));
const dialogOpen = () => countOf(app, "[data-testid=new-project-dialog]");
const projectOf = (w, name) => w.projects.find((p) => p.name === name);
const rowMetaOf = (id) =>
  app.driver.executeScript(`return document.querySelector('[data-testid=project-row][data-project-id="${id}"] [data-testid=project-row-meta]')?.textContent.trim() ?? null`);

const openDialog = () => clickUntil(app, "[data-testid=projects-new]", "[data-testid=new-project-dialog]", "the New Project dialog");

async function selectProject(name) {
  await open();
  const id = (await waitForStored(app, (w) => projectOf(w, name), `the project ${name}`)).projects.find((p) => p.name === name).id;
  await clickOn(app, `[data-testid=project-row][data-project-id="${id}"]`);
  await waitFor(async () => (await countOf(app, "[data-testid=project-details]")) && (await value("[data-testid=project-name-input]")) === name, { what: `the details of ${name}` });
  return id;
}

test("the New Project dialog refuses an empty name, keeps what was typed on Cancel, and creates a trimmed project", async () => {
  await open();
  if (await countOf(app, "[data-testid=projects-empty]")) {
    assert.deepEqual((await textsOf(app, "[data-testid=projects-empty] p")).slice(0, 2), ["No projects yet", "Group palettes and brand kits by client or campaign."]);
  }
  await openDialog();
  assert.equal(await app.driver.executeScript("return document.activeElement?.dataset.testid"), "new-project-name", "the name has the focus");

  for (const blank of ["", "   "]) {
    await typeInto(app, "[data-testid=new-project-name]", blank);
    await markToasts(app);
    await clickOn(app, "[data-testid=new-project-create]");
    await nextToast(app, "Project name is required");
    assert.ok(await dialogOpen(), "the dialog stays");
  }

  await typeInto(app, "[data-testid=new-project-name]", "  Acme Rebrand 2026 ");
  await typeInto(app, "[data-testid=new-project-client]", "   ");
  await pasteInto(app, "[data-testid=new-project-color-text]", "#2a9d8f");
  await clickOn(app, "[data-testid=new-project-cancel]");
  await waitFor(async () => !(await dialogOpen()), { what: "the dialog to close" });
  await openDialog();
  assert.deepEqual(
    [await value("[data-testid=new-project-name]"), await value("[data-testid=new-project-client]"), await value("[data-testid=new-project-color-text]")],
    ["  Acme Rebrand 2026 ", "   ", "#2a9d8f"],
    "the typed values stay for the next opening",
  );

  await markToasts(app);
  await clickOn(app, "[data-testid=new-project-create]");
  await nextToast(app, 'Project "Acme Rebrand 2026" created');
  await waitFor(async () => !(await dialogOpen()), { what: "the dialog to close" });
  const project = projectOf(await waitForStored(app, (w) => projectOf(w, "Acme Rebrand 2026"), "the new project"), "Acme Rebrand 2026");
  assert.equal(project.color, "#2a9d8f");
  assert.ok(!project.client, "no client from blanks");
  // The new project is the selected one; its row has no client part.
  assert.equal(await value("[data-testid=project-name-input]"), "Acme Rebrand 2026");
  const meta = await waitFor(() => rowMetaOf(project.id), { what: "the new project's row" });
  assert.ok(!meta.includes("·"), `only the time: ${meta}`);

  // A second project with a client; the fields are empty again.
  await openDialog();
  assert.equal(await value("[data-testid=new-project-name]"), "");
  await typeInto(app, "[data-testid=new-project-name]", "Harbour");
  await typeInto(app, "[data-testid=new-project-client]", " Port Authority ");
  await clickOn(app, "[data-testid=new-project-create]");
  const second = projectOf(await waitForStored(app, (w) => projectOf(w, "Harbour"), "the second project"), "Harbour");
  assert.equal(second.client, "Port Authority");
  let rowMeta;
  await waitFor(async () => (rowMeta = (await rowMetaOf(second.id)) ?? "").startsWith("Port Authority · "), {
    what: "the client in the row",
  }).catch(() => assert.fail(`the row reads ${JSON.stringify(rowMeta)}`));
});

test("a project's details are edited in place; what is added from it belongs to it; deleting it unlinks its palettes", async () => {
  await open();
  if (!(await countOf(app, "[data-testid=project-row]"))) {
    await openDialog();
    await typeInto(app, "[data-testid=new-project-name]", "Acme Rebrand 2026");
    await clickOn(app, "[data-testid=new-project-create]");
  }
  const name = (await waitForStored(app, (w) => w.projects.length > 0, "a project")).projects[0].name;
  const id = await selectProject(name);

  const edits = [
    ["[data-testid=project-client-input]", "Acme Corp", (p) => p.client],
    ["[data-testid=project-notes]", "Launch in May — see the brief.", (p) => p.notes],
    ["[data-testid=project-name-input]", "Acme Spring", (p) => p.name],
  ];
  for (const [css, text, field] of edits) {
    await typeInto(app, css, text);
    await waitForStored(app, (w) => field(w.projects.find((p) => p.id === id)) === text, `${css} stored`);
  }

  const before = await waitForStored(app, () => true, "the workspace");
  const adds = [
    ["project-add-palette", "palettes", "[data-testid=palette-manager]"],
    ["project-add-brand-kit", "brand", "[data-testid=brand-builder]"],
    ["project-add-gradient", "gradient", "[data-testid=gradient-studio]"],
  ];
  for (const [button, module, ready] of adds) {
    await selectProject("Acme Spring");
    await clickOn(app, `[data-testid=${button}]`);
    await waitFor(() => countOf(app, `[data-module=${module}] ${ready}`), { what: `the ${module} screen after ${button}` });
  }
  const s = await waitForStored(app, (w) => w.gradients.length === before.gradients.length + 1, "the three additions");
  const [palette] = s.palettes;
  assert.deepEqual([palette.projectId, palette.type, palette.colors.length], [id, "analogous", 5]);
  assert.equal(s.palettes.length, before.palettes.length + 1);
  assert.deepEqual([s.brandKits[0].name, s.brandKits[0].projectId], ["New Brand Kit", id]);
  assert.ok(!("projectId" in s.gradients[0]) || s.gradients[0].projectId == null, "a gradient belongs to no project");
  assert.equal(s.activeProjectId, id);

  await selectProject("Acme Spring");
  const counts = await app.driver.executeScript(`return ["palettes", "brand-kits", "gradients"].map((k) => document.querySelector("[data-testid=project-count-" + k + "]").textContent.trim())`);
  assert.deepEqual(counts, [String(s.palettes.filter((p) => p.projectId === id).length), String(s.brandKits.filter((k) => k.projectId === id).length), "0"]);
  assert.equal(await countOf(app, "[data-testid=project-palette-row]"), s.palettes.filter((p) => p.projectId === id).length);
  await clickOn(app, "[data-testid=project-palette-row]");
  await waitFor(() => countOf(app, "[data-module=palettes] [data-testid=palette-manager]"), { what: "the palette manager from the palette row" });

  await selectProject("Acme Spring");
  await clickOn(app, "[data-testid=project-delete]");
  const after = await waitForStored(app, (w) => !w.projects.some((p) => p.id === id), "the project deleted");
  assert.ok(after.palettes.every((p) => p.projectId !== id), "its palettes lose the link");
  assert.equal(after.palettes.find((p) => p.id === palette.id)?.projectId, null);
  assert.equal(await countOf(app, "[data-testid=project-details]"), 0, "no selection left");
});

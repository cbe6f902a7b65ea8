// Nothing moves on a screen left alone, and reduced motion (the studio's own
// setting or the system's preference) starts no animation at all: in the real
// app, where every frame of an animation is a repaint in two processes.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { clickOn, dashboardShown, js, keepApp, makeHome, openModule, sleep, waitFor } from "../harness.mjs";

const MODULES = [
  "generator", "bulk", "palettes", "gradient", "brand", "picker", "accessibility",
  "projects", "history", "export", "security", "settings", "dashboard",
];

// Every animation and transition of the page: CSS ones by name, script ones by id.
const ANIMATIONS = `return document.getAnimations().map((a) => ({
  name: a.animationName ?? a.transitionProperty ?? (a.id || "script"),
  state: a.playState,
  iterations: String(a.effect?.getTiming().iterations),
  on: (a.effect?.target?.getAttribute?.("class") ?? "").slice(0, 60),
}))`;
const animations = (app) => js(app, ANIMATIONS);

const idleTime = (app) =>
  js(app, `return document.querySelector('[data-label="Idle time"] [data-slot=status-value]')?.textContent ?? null`);

const plain = keepApp();
const systemReduced = makeHome();
// GTK's own switch for animations, which the engine reports as the system's
// reduced-motion preference.
mkdirSync(join(systemReduced.config, "gtk-3.0"), { recursive: true });
writeFileSync(join(systemReduced.config, "gtk-3.0", "settings.ini"), "[Settings]\ngtk-enable-animations=false\n");
const reduced = keepApp({ home: systemReduced });

after(async () => {
  await plain.stop();
  await reduced.stop();
});

test("every screen comes to rest: its entry effects end and nothing runs forever", { timeout: 480000 }, async () => {
  const app = await plain.ensure();
  for (const key of MODULES) {
    await openModule(app, key, `[data-module=${key}]`);
    const opened = await animations(app);
    assert.deepEqual(opened.filter((a) => a.iterations === "Infinity"), [], `nothing on the ${key} screen loops forever`);
    let running = opened;
    await waitFor(
      async () => {
        running = (await animations(app)).filter((a) => a.state === "running");
        return running.length === 0;
      },
      { what: `the ${key} screen to come to rest (still running: ${JSON.stringify(running)})`, timeout: 30000 },
    );
  }

  // At rest, the security screen's idle counter still counts the seconds.
  await openModule(app, "security", "[data-module=security] [data-label='Idle time']");
  await waitFor(async () => (await animations(app)).every((a) => a.state !== "running"), { what: "the security screen at rest" });
  const first = await idleTime(app);
  await waitFor(async () => (await idleTime(app)) !== first, { what: `the idle time to move on from ${first}`, timeout: 20000 });
});

test("the dashboard's live dot pulses once as the screen opens, then rests", { timeout: 180000 }, async () => {
  const app = await plain.ensure();
  await openModule(app, "history", "[data-module=history]");
  await openModule(app, "dashboard", "[data-module=dashboard] .studio-pulse");
  // Read from its style, which holds however long the screen took to show.
  const pulse = await js(
    app,
    `const style = getComputedStyle(document.querySelector("[data-module=dashboard] .studio-pulse"));
     return { name: style.animationName, iterations: style.animationIterationCount, duration: style.animationDuration }`,
  );
  assert.deepEqual(pulse, { name: "studio-pulse", iterations: "1", duration: "2s" });
});

// Reduced motion: the screen shows in its final state from the first frame.
async function assertStill(app, key, ready) {
  await openModule(app, key, ready);
  assert.deepEqual(await animations(app), [], `no animation on the ${key} screen`);
  const shown = await js(
    app,
    `return [...document.querySelectorAll("[data-module] .studio-pulse, [data-module] .studio-rise, [data-module] .studio-fade, [data-module] section")]
       .map((e) => ({ animation: getComputedStyle(e).animationName, opacity: getComputedStyle(e).opacity }))`,
  );
  assert.ok(shown.length > 0, `the ${key} screen's animated parts are there`);
  assert.deepEqual(shown.filter((e) => e.animation !== "none" || e.opacity !== "1"), [], `the ${key} screen in its final state`);
}

test("with the system's reduced-motion preference no screen animates", { timeout: 240000 }, async () => {
  const app = await reduced.ensure();
  assert.equal(await js(app, `return matchMedia("(prefers-reduced-motion: reduce)").matches`), true, "the engine reports the system's preference");
  assert.equal(await js(app, `return document.documentElement.getAttribute("data-reduce-motion")`), "true");
  for (const [key, ready] of [
    ["security", "[data-module=security] [data-testid=security-autolock]"],
    ["history", "[data-module=history]"],
    ["dashboard", "[data-module=dashboard] .studio-pulse"],
  ]) {
    await assertStill(app, key, ready);
  }
  // The studio's own switch stays off: the preference is the system's alone.
  await openModule(app, "settings", "[data-testid=settings-reduce-motion]");
  assert.equal(await js(app, `return document.querySelector("[data-testid=settings-reduce-motion]").getAttribute("aria-checked")`), "false");
});

test("with the studio's reduce-motion setting no screen animates, and turned off they animate again", { timeout: 360000 }, async () => {
  const app = await plain.ensure();
  await openModule(app, "settings", "[data-testid=settings-reduce-motion]");
  const switched = () => js(app, `return document.querySelector("[data-testid=settings-reduce-motion]").getAttribute("aria-checked")`);
  if ((await switched()) !== "true") await clickOn(app, "[data-testid=settings-reduce-motion]");
  await waitFor(async () => (await switched()) === "true", { what: "reduce motion on" });
  try {
    await assertStill(app, "security", "[data-module=security] [data-testid=security-autolock]");
    await assertStill(app, "dashboard", "[data-module=dashboard] .studio-pulse");
  } finally {
    await openModule(app, "settings", "[data-testid=settings-reduce-motion]");
    await clickOn(app, "[data-testid=settings-reduce-motion]");
    await waitFor(async () => (await switched()) === "false", { what: "reduce motion off" });
  }
  await openModule(app, "dashboard", "[data-module=dashboard] .studio-pulse");
  await sleep(100);
  assert.equal(
    await js(app, `return getComputedStyle(document.querySelector("[data-module=dashboard] .studio-pulse")).animationName`),
    "studio-pulse",
  );
});

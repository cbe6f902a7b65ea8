// The Debian package: built from the finished build, checked by the
// platform's own validators, unpacked and started like an installed studio.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { ROOT, launch, makeHome, removeHome } from "../harness.mjs";

const BUILD = join(ROOT, "build");
const have = (tool) => spawnSync("sh", ["-c", `command -v ${tool}`]).status === 0;
const skip = have("dpkg-deb") ? false : "dpkg-deb is not installed";
const ID = "com.quorveltech.pigmora";
const run = (cmd, args) => execFileSync(cmd, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

let deb;
let unpacked;

before(() => {
  if (skip) return;
  // Hands the work to the build's own target, as `make package` does.
  run("cmake", ["--build", BUILD, "--target", "deb"]);
  const arch = run("dpkg", ["--print-architecture"]).trim();
  deb = join(BUILD, `pigmora_11.0.0_${arch}.deb`);
  unpacked = mkdtempSync(join(tmpdir(), "pigmora-deb-"));
  run("dpkg", ["-x", deb, unpacked]);
});
after(() => unpacked && rmSync(unpacked, { recursive: true, force: true }));

test("the package holds the studio where the desktop finds it", { skip }, () => {
  assert.ok(existsSync(deb), deb);
  const files = run("dpkg-deb", ["-c", deb])
    .split("\n")
    .filter(Boolean)
    .map((l) => l.split(/\s+/).slice(5).join(" ").replace(/^\.\//, "/"));
  const expected = [
    "/usr/bin/pigmora",
    `/usr/share/applications/${ID}.desktop`,
    `/usr/share/metainfo/${ID}.metainfo.xml`,
    `/usr/share/icons/hicolor/scalable/apps/${ID}.svg`,
    ...[16, 22, 24, 32, 48, 64, 128, 256, 512].map((s) => `/usr/share/icons/hicolor/${s}x${s}/apps/${ID}.png`),
    "/usr/share/doc/pigmora/copyright",
  ];
  for (const f of expected) assert.ok(files.includes(f), `${f} in the package`);
  for (const line of run("dpkg-deb", ["-c", deb]).split("\n").filter(Boolean))
    assert.match(line, /^\S+ root\/root /, `owned by root: ${line}`);

  // Each PNG is the size its folder names.
  for (const s of [16, 48, 512]) {
    const png = readFileSync(join(unpacked, `usr/share/icons/hicolor/${s}x${s}/apps/${ID}.png`));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [s, s], `${s}px icon`);
  }
  // Stripped: no symbol table or debug sections left.
  const sections = run("readelf", ["-S", "-W", join(unpacked, "usr/bin/pigmora")]);
  assert.doesNotMatch(sections, /\.symtab|\.debug_/);
});

test("the control fields name the version and what the executable links", { skip }, () => {
  const field = (name) => run("dpkg-deb", ["-f", deb, name]).trim();
  assert.equal(field("Package"), "pigmora");
  assert.equal(field("Version"), "11.0.0");
  assert.equal(field("Architecture"), run("dpkg", ["--print-architecture"]).trim());
  assert.equal(field("Section"), "graphics");
  assert.match(field("Maintainer"), /^Quorvel Tech LTD <.+@.+>$/);
  assert.ok(Number(field("Installed-Size")) > 1000, "installed size in KiB");
  const depends = field("Depends");
  for (const lib of ["libwebkit2gtk-4.1-0", "libgtk-3-0", "libsoup-3.0-0", "libsecret-1-0", "libc6"])
    assert.match(depends, new RegExp(`(^|, )${lib.replace(/[.]/g, "\\.")}( |,|$)`), `${lib} in Depends: ${depends}`);
});

test("the desktop entry and the metainfo pass the platform's validators", { skip }, () => {
  const desktop = join(unpacked, `usr/share/applications/${ID}.desktop`);
  run("desktop-file-validate", [desktop]);
  const entry = readFileSync(desktop, "utf8");
  for (const line of ["Name=Pigmora", "Exec=pigmora", `Icon=${ID}`, "StartupWMClass=Pigmora"])
    assert.ok(entry.split("\n").includes(line), line);
  assert.match(entry, /^Categories=Graphics;.*Design;/m);
  assert.match(entry, /^Comment=.+/m);

  const metainfo = join(unpacked, `usr/share/metainfo/${ID}.metainfo.xml`);
  run("appstreamcli", ["validate", "--no-net", metainfo]);
  const xml = readFileSync(metainfo, "utf8");
  assert.match(xml, /<release version="11\.0\.0" date="2026-07-03"\/>/);
  assert.match(xml, /<launchable type="desktop-id">com\.quorveltech\.pigmora\.desktop<\/launchable>/);
  assert.match(xml, /<screenshot type="default">[\s\S]*<image>https:\/\/[^<]+\.png<\/image>/);
});

test("the unpacked studio knows it came from the package, and its window matches the entry", { skip }, async () => {
  const home = makeHome();
  const app = await launch({ home, binary: join(unpacked, "usr/bin/pigmora") });
  try {
    assert.deepEqual(await app.invoke("plugin:app|bundle_type"), { ok: "deb" });
    assert.deepEqual(await app.invoke("app_version"), { ok: "11.0.0" });
    const env = { ...process.env, DISPLAY: app.display };
    const props = execFileSync("xprop", ["-id", await app.windowId(), "WM_CLASS"], { env }).toString();
    assert.match(props, /WM_CLASS\(STRING\) = "pigmora", "Pigmora"/);
  } finally {
    await app.stop();
    removeHome(home);
  }
});

// Builds the front end into one static folder that the host embeds:
// the client bundle, the prerendered application page and the not-found pages.
import { build } from "vite";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = fileURLToPath(new URL("../..", import.meta.url));
const outDir = process.env.PIGMORA_WEB_OUT ?? join(root, "build/out");
const ssrDir = join(dirname(outDir), "web-ssr");
const configFile = join(root, "vite.config.ts");

// Must match the placeholder the host's asset server replaces with a fresh nonce.
export const STYLE_NONCE_PLACEHOLDER = "__PIGMORA_STYLE_NONCE__";

const quiet = { logLevel: "warn" };

await build({ configFile, ...quiet });
await build({
  configFile,
  ...quiet,
  // Bundled whole, so the prerender runs from any build folder.
  ssr: { noExternal: true },
  build: { ssr: join(root, "web/entry-server.tsx"), outDir: ssrDir, emptyOutDir: true, copyPublicDir: false },
});

const server = await import(pathToFileURL(join(ssrDir, "entry-server.js")).href);
const indexPath = join(outDir, "index.html");
const template = await readFile(indexPath, "utf8");
const page = template
  .replace("<!--app-html-->", server.renderBody())
  .replace("<!--app-head-->", server.headTags ?? "")
  .replace("<!--app-body-class-->", server.bodyClass ? `${server.bodyClass} ` : "");
await writeFile(indexPath, page);

// The bootstrap script is shared by every page, so its hash is in every page's list.
const bootstrap = template.match(/<script>[^<]*<\/script>/)?.[0] ?? "";
const notFound = `<!doctype html>
<html lang="en">
  <head>
    <meta charset="utf-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1" />
    <meta name="robots" content="noindex" />
    <title>404: This page could not be found.</title>
    ${bootstrap}
    <style nonce="${STYLE_NONCE_PLACEHOLDER}">
      body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
        font-family: system-ui, "Segoe UI", Roboto, Helvetica, Arial, sans-serif; background: #fff; color: #000; }
      .next-error-h1 { display: inline-block; margin: 0 20px 0 0; padding: 0 23px 0 0; font-size: 24px;
        font-weight: 500; vertical-align: top; line-height: 49px; border-right: 1px solid rgba(0, 0, 0, .3); }
      h2 { font-size: 14px; font-weight: 400; line-height: 49px; margin: 0; display: inline-block; }
      @media (prefers-color-scheme: dark) {
        body { color: #fff; background: #000; }
        .next-error-h1 { border-right: 1px solid rgba(255, 255, 255, .3); }
      }
    </style>
  </head>
  <body>
    <div><h1 class="next-error-h1">404</h1><div><h2>This page could not be found.</h2></div></div>
  </body>
</html>
`;
for (const rel of ["404.html", "404/index.html", "_not-found/index.html"]) {
  const file = join(outDir, rel);
  await mkdir(dirname(file), { recursive: true });
  await writeFile(file, notFound);
}
await rm(ssrDir, { recursive: true, force: true });
await writeFile(join(dirname(outDir), "web.stamp"), "");

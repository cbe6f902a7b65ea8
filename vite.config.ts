import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";

// Radix's select list draws a <style> element (hiding its scroll bar) every
// time it opens, and WebKit keeps memory for good on every change to the
// page's style sheets; the same rule is in globals.css once instead.
function selectListWithoutStyleElement(): Plugin {
  const element = /jsx\(\s*"style",\s*\{\s*dangerouslySetInnerHTML:\s*\{\s*__html:\s*`\[data-radix-select-viewport\][^`]*`\s*\},\s*nonce\s*\}\s*\)/;
  return {
    name: "select-list-without-style-element",
    transform(code, id) {
      if (!/@radix-ui[\\/]react-select[\\/]dist[\\/]index\.mjs$/.test(id)) return null;
      if (!element.test(code)) this.error("the select list's <style> element is no longer where it was");
      return { code: code.replace(element, "null"), map: null };
    },
  };
}

// Tailwind's reset also names ::before and ::after. A rule that matches every
// element's ::before and ::after makes WebKit work out both pseudo-elements'
// styles for every element it styles: up to twice the style work of a change
// (a fresh studio, a screenful of bulk swatches). The only pseudo-element
// drawn here, the bulk swatch's label, needs nothing reset. The built
// stylesheet only: a dev server's is served as script text.
function resetWithoutPseudoElements(): Plugin {
  const reset = /\*,\s*:{1,2}after,\s*:{1,2}before,(\s*::backdrop)/g;
  return {
    name: "reset-without-pseudo-elements",
    apply: "build",
    transform(code, id) {
      if (!/\.css(\?|$)/.test(id) || !code.includes("tailwindcss v")) return null;
      const found = code.match(reset)?.length ?? 0;
      if (found !== 1) this.error(`Tailwind's reset of every ::before and ::after is no longer where it was (${found} found)`);
      return { code: code.replace(reset, "*,$1"), map: null };
    },
  };
}

const outDir = process.env.PIGMORA_WEB_OUT ?? fileURLToPath(new URL("./build/out", import.meta.url));

export default defineConfig({
  root: fileURLToPath(new URL("./web", import.meta.url)),
  base: "/",
  plugins: [react(), tailwindcss(), resetWithoutPseudoElements(), selectListWithoutStyleElement()],
  resolve: {
    alias: {
      "@": fileURLToPath(new URL("./web", import.meta.url)),
      // The dialogs' scroll lock would change the page's style sheets on every open and close.
      "react-style-singleton": fileURLToPath(new URL("./web/shell/ui/lasting-style-singleton.ts", import.meta.url)),
    },
  },
  build: {
    outDir,
    emptyOutDir: true,
    // Fonts and images stay files: the page policy serves them from 'self'.
    assetsInlineLimit: 0,
    sourcemap: false,
    modulePreload: { polyfill: false },
  },
});

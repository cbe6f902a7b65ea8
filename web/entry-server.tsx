import { renderToString } from "react-dom/server";
import { fontHeadTags } from "@/fonts";
import { App } from "@/shell/App";

export { bodyClass } from "@/shell/App";

// Built only here, so the client bundle carries none of it.
export const headTags = fontHeadTags();

// The markup the page shows before any script runs.
export function renderBody(): string {
  return renderToString(<App />);
}

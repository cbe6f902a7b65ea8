import { renderToString } from "react-dom/server";
import { App } from "@/shell/App";

export { bodyClass, headTags } from "@/shell/App";

// The markup the page shows before any script runs.
export function renderBody(): string {
  return renderToString(<App />);
}

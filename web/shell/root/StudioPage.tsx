import { StudioRoot } from "./StudioRoot";

/** The application's one page. */
export function StudioPage() {
  return <StudioRoot />;
}

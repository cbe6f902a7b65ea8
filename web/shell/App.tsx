// The root of the front end: the page, then the two toast regions. The build
// prerenders it in the "booting" state, so the splash shows before any script.
import { fontBodyClass } from "@/fonts";
import { Toaster } from "@/shell/ui";
import { StudioPage } from "./root/StudioPage";
import { StudioPreferences } from "./root/StudioPreferences";
import { ToastViewport } from "./root/ToastViewport";

export function App() {
  return (
    <StudioPreferences>
      <StudioPage />
      <ToastViewport />
      <Toaster />
    </StudioPreferences>
  );
}

/** Classes for the body that publish the two font stacks. */
export const bodyClass = fontBodyClass;

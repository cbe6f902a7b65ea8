// Shared set-up for the shell's component tests.
import { recordAudit, useSecurity, useStudio } from "@/store";
import { installDomStubs } from "@/shell/ui/test-stubs";

const studioStart = useStudio.getInitialState();
const securityStart = useSecurity.getInitialState();

/** A fresh workspace, session and storage, as after a page load. */
export async function resetStudio(): Promise<void> {
  installDomStubs();
  // Appends run one at a time: this one lands after any left by the last test.
  await recordAudit("test.flush").catch(() => undefined);
  localStorage.clear();
  useStudio.setState(studioStart, true);
  useSecurity.setState(securityStart, true);
  document.documentElement.className = "";
}

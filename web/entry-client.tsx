import { StrictMode } from "react";
import { createRoot, hydrateRoot } from "react-dom/client";
import { App } from "@/shell/App";
import { keepMotionOffWebAnimations } from "@/shell/motion/keepMotionOffWebAnimations";
import "@/shell/App.css";
import { startBoot } from "@/shell/root/SessionGate";

// Before anything animates.
keepMotionOffWebAnimations();

const container = document.getElementById("root");
if (!container) throw new Error("Missing #root container");

const tree = (
  <StrictMode>
    <App />
  </StrictMode>
);

// The session key takes a long derivation, done off this thread: it runs
// while the page hydrates. The first render still shows the prerendered
// splash (stores hydrate with their initial state), then what the boot reached.
startBoot();

// The build prerenders the splash into #root; a dev server leaves it empty.
if (container.firstElementChild) hydrateRoot(container, tree);
else createRoot(container).render(tree);

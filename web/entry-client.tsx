import { StrictMode } from "react";
import { createRoot, hydrateRoot } from "react-dom/client";
import { App } from "@/shell/App";
import { keepMotionOffWebAnimations } from "@/shell/motion/keepMotionOffWebAnimations";
import "@/shell/App.css";

// Before anything animates.
keepMotionOffWebAnimations();

const container = document.getElementById("root");
if (!container) throw new Error("Missing #root container");

const tree = (
  <StrictMode>
    <App />
  </StrictMode>
);

// The build prerenders the splash into #root; a dev server leaves it empty.
if (container.firstElementChild) hydrateRoot(container, tree);
else createRoot(container).render(tree);

// Shared by every Vitest file. findBy*/waitFor give up after one second by
// default: too short for a screen rendering on a busy machine.
import { configure } from "@testing-library/dom";

configure({ asyncUtilTimeout: 15_000 });

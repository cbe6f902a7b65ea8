// The product's identity as screens print it. Constant data of the build.
import type { ProductIdentity } from "./types";

const source: ProductIdentity = {
  company: "Quorvel Tech LTD",
  product: "Pigmora",
  tagline: "Enterprise Color Intelligence Platform",
  legal: "All rights reserved by Quorvel Tech LTD.",
  copyright: "© 2026 Quorvel Tech LTD. All rights reserved.",
  version: "11.0.0",
  buildId: "QUORVEL-PGM-11.0.0-20260703",
  publisher: "Quorvel Tech LTD",
  publisherDomain: "quorveltech.com",
  supportEmail: "support@quorveltech.com",
  brandColors: {
    primary: "#6366f1",
    secondary: "#8b5cf6",
    accent: "#06b6d4",
    gradient: ["#6366f1", "#06b6d4"],
  },
  fonts: { heading: "Geist", body: "Geist", mono: "Geist Mono" },
};

function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === "object") {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

export const BRAND: ProductIdentity = deepFreeze(structuredClone(source));

/**
 * Carried by every stored envelope and backup; a build opens only its own.
 * It names the brand, not the version, so an update still opens the
 * workspace of the version before: SHA-256 of "Quorvel Tech LTD|Pigmora".
 */
export const BUILD_MARKER =
  "898896e38febf37217b2699e53bb8edc40263286742487b728ba5038ea8cc6b8";

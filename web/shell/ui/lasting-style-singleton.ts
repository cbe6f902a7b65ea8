import { useEffect } from "react";

// Stands in for react-style-singleton (vite.config.ts aliases it), through
// which the dialogs' scroll lock adds a <style> element on every open and
// removes it on the last close. WebKit keeps about a quarter MiB for good on
// every change to the page's style sheets, so each open and close cost that
// twice. Here the element, once added, stays with its first styles: they
// apply only while the lock's attribute is on the body or to the lock's own
// class names, so between opens they do nothing. Like the original, a later
// caller's different styles are not applied.

export interface StyleSheetSingleton {
  add(style: string): void;
  remove(): void;
}

export function stylesheetSingleton(): StyleSheetSingleton {
  let added = false;
  return {
    add(style) {
      if (added || typeof document === "undefined") return;
      const tag = document.createElement("style");
      tag.appendChild(document.createTextNode(style));
      document.head.appendChild(tag);
      added = true;
    },
    remove() {},
  };
}

export function styleHookSingleton(): (styles: string, isDynamic?: boolean) => void {
  const sheet = stylesheetSingleton();
  return (styles, isDynamic) => {
    useEffect(() => {
      sheet.add(styles);
      return () => sheet.remove();
    }, [styles && isDynamic]);
  };
}

export function styleSingleton(): (props: { styles: string; dynamic?: boolean }) => null {
  const useStyle = styleHookSingleton();
  return function Sheet({ styles, dynamic }) {
    useStyle(styles, dynamic);
    return null;
  };
}

/** Its own module so tests can replace the reload. */
export function reloadPage(): void {
  window.location.reload();
}

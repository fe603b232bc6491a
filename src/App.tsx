// Root of the interface. Replaced by the conversation root as it lands.
export function App() {
  return <div className="app-root">Veldrane</div>;
}

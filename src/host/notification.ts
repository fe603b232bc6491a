// Desktop notifications. On Linux permission means the desktop's notification
// service answers; there is nothing to ask the user.
import { invoke } from "./bridge";

export type Permission = "default" | "denied" | "granted";

export interface NotificationOptions {
  title: string;
  body?: string;
}

export const isPermissionGranted = () => invoke<boolean>("notification.isPermissionGranted");
export const requestPermission = () => invoke<Permission>("notification.requestPermission");
export const sendNotification = (options: NotificationOptions) =>
  invoke<null>("notification.show", { title: options.title, body: options.body ?? "" });
